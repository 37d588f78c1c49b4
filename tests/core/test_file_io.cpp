// Whole files read and written with the system's calls: what the session files,
// the reports and orvel-score rely on.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "core/files/file_io.h"
#include "support/file_size_limit.h"

using namespace orvel;
using orvel::testing::FileSizeLimit;

namespace {

std::string slurp(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll().toStdString();
}

void put(const QString& path, const std::string& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes.data(), static_cast<qint64>(bytes.size())),
             static_cast<qint64>(bytes.size()));
}

std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// `path` read as orvel-score reads the files of a folder: by its name, from its
// folder opened apart.
FileRead read_from_its_folder(const std::string& path, std::uint64_t max_bytes) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) qFatal("cannot open the folder %s", folder.c_str());
    FileRead read = read_regular_file_at(fd, path.substr(slash + 1), max_bytes);
    close(fd);
    return read;
}

// Whether a file read from its folder reads as it does by its whole path.
void same_from_its_folder(const std::string& path, std::uint64_t max_bytes,
                          const FileRead& by_path) {
    const FileRead read = read_from_its_folder(path, max_bytes);
    QCOMPARE(read.outcome, by_path.outcome);
    QCOMPARE(read.bytes, by_path.bytes);
    QCOMPARE(read.reason, by_path.reason);
    QCOMPARE(read.size, by_path.size);
}

// Runs `body` as an ordinary user: in a child process that gives up root, with
// root's supplementary groups, where the tests run as root. `body` returns what
// went wrong, empty when nothing did; so does this, or it says how the child ended.
template <typename Body>
std::string as_unprivileged_user(Body body) {
    int channel[2];
    if (pipe(channel) != 0) return std::string("pipe: ") + std::strerror(errno);
    const pid_t child = fork();
    if (child < 0) {
        close(channel[0]);
        close(channel[1]);
        return std::string("fork: ") + std::strerror(errno);
    }
    if (child == 0) {
        close(channel[0]);
        std::string said;
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            said = std::string("giving up root: ") + std::strerror(errno);
        } else {
            said = body();
        }
        // Shorter than a pipe's buffer: written at once, read after the exit.
        const bool sent = write(channel[1], said.data(), said.size()) == ssize_t(said.size());
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    std::string said;
    char buffer[256];
    for (;;) {
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got > 0) said.append(buffer, static_cast<std::size_t>(got));
        if (got == 0 || (got < 0 && errno != EINTR)) break;
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) return said + "[ended by " + strsignal(WTERMSIG(status)) + "]";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return said + "[its report was cut]";
    return said;
}

// What a step returned, when it is not what was wanted.
std::string unless(const std::string& step, const std::string& got, const std::string& wanted) {
    if (got == wanted) return {};
    return step + ": \"" + got + "\", not \"" + wanted + "\"";
}

}  // namespace

class TestFileIo : public QObject {
    Q_OBJECT

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void reads_a_whole_file() {
        const QString path = dir_->filePath("s.ORV");
        put(path, std::string("{\n}\0x", 5));
        const FileRead read = read_regular_file(local(path), 100);
        QCOMPARE(read.outcome, FileRead::Outcome::read);
        QCOMPARE(read.bytes, std::string("{\n}\0x", 5));
        same_from_its_folder(local(path), 100, read);
    }

    void refuses_what_is_not_an_ordinary_file_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing"
                                 << "No such file or directory";
        QTest::newRow("folder") << "folder"
                                << "This is a folder, not a file.";
        QTest::newRow("named pipe") << "fifo"
                                    << "This is a named pipe, not an ordinary file";
        QTest::newRow("device") << "device"
                                << "This is a device, not an ordinary file";
        QTest::newRow("socket") << "socket"
                                << "This is a socket, not an ordinary file";
    }
    void refuses_what_is_not_an_ordinary_file() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QString path = dir_->filePath("x.ORV");
        int socket_fd = -1;
        if (kind == "folder") {
            QVERIFY(QDir(dir_->path()).mkdir("x.ORV"));
        } else if (kind == "fifo") {
            // No writer ever opens it: a blocking open would wait for ever.
            QCOMPARE(mkfifo(local(path).c_str(), 0600), 0);
        } else if (kind == "device") {
            path = "/dev/null";
        } else if (kind == "socket") {
            socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = local(path);
            QVERIFY(name.size() < sizeof address.sun_path);
            name.copy(address.sun_path, name.size());
            QCOMPARE(bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        }
        const FileRead read = read_regular_file(local(path), 1024);
        same_from_its_folder(local(path), 1024, read);
        if (socket_fd >= 0) close(socket_fd);
        QCOMPARE(read.outcome, FileRead::Outcome::failed);
        QVERIFY2(QString::fromStdString(read.reason).startsWith(reason), read.reason.c_str());
    }

    void size_limit_is_inclusive_data() {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("read");
        QTest::newRow("empty") << 0 << true;
        QTest::newRow("at the limit") << 64 << true;
        QTest::newRow("one byte over") << 65 << false;
    }
    void size_limit_is_inclusive() {
        QFETCH(int, size);
        QFETCH(bool, read);
        const QString path = dir_->filePath("s.ORV");
        put(path, std::string(static_cast<std::size_t>(size), 'x'));
        const FileRead result = read_regular_file(local(path), 64);
        same_from_its_folder(local(path), 64, result);
        QCOMPARE(result.outcome, read ? FileRead::Outcome::read : FileRead::Outcome::too_large);
        if (read) QCOMPARE(result.bytes.size(), std::size_t(size));
    }

    // A file may hold more than its size says (those of /proc say 0): it is read to
    // its end, and still refused once it passes the limit.
    void reads_past_the_stated_size() {
        const FileRead whole = read_regular_file("/proc/self/status", 1 << 20);
        QCOMPARE(whole.outcome, FileRead::Outcome::read);
        QVERIFY(whole.bytes.size() > 100);
        QVERIFY(whole.bytes.find("Name:") == 0);
        const FileRead cut = read_regular_file("/proc/self/status", 10);
        QCOMPARE(cut.outcome, FileRead::Outcome::too_large);
    }

    // One buffer read into again and again holds each time the last file and
    // nothing of a longer one before it, nor of one that could not be read.
    void a_kept_buffer_holds_only_the_last_file() {
        const QString folder = dir_->filePath("x.ORV");
        QVERIFY(QDir(dir_->path()).mkdir("x.ORV"));
        const std::string files[] = {std::string(300, 'a'), "bb", std::string("c\0c", 3), "",
                                     std::string(299, 'd')};
        std::string buffer = std::string(1000, '#');
        for (const std::string& bytes : files) {
            const QString path = dir_->filePath("s.ORV");
            put(path, bytes);
            const FileRead read = read_regular_file_at_into(AT_FDCWD, local(path), 1024, buffer);
            QCOMPARE(read.outcome, FileRead::Outcome::read);
            QCOMPARE(buffer, bytes);
            QVERIFY(read.bytes.empty());
            const FileRead refused =
                read_regular_file_at_into(AT_FDCWD, local(folder), 1024, buffer);
            QCOMPARE(refused.outcome, FileRead::Outcome::failed);
        }
    }

    void too_large_is_refused_unread() {
        const QString path = dir_->filePath("big.ORV");
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(3) << 30));  // sparse: nothing to read for real
        }
        const FileRead read = read_regular_file(local(path), 1024);
        QCOMPARE(read.outcome, FileRead::Outcome::too_large);
        QCOMPARE(read.size, std::uint64_t(3) << 30);
    }

    void writes_a_new_file_and_leaves_nothing_else() {
        const QString path = dir_->filePath("new.ORV");
        QCOMPARE(write_file_atomically(local(path), "abc").reason(), std::string());
        QCOMPARE(slurp(path), std::string("abc"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"new.ORV"});
    }

    void replacing_keeps_the_permissions_and_a_link() {
        const QString real = dir_->filePath("real.ORV");
        const QString link = dir_->filePath("link.ORV");
        put(real, "old");
        QVERIFY(
            QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(real, link));
        QCOMPARE(write_file_atomically(local(link), "new").reason(), std::string());
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(slurp(real), std::string("new"));
        struct stat info {};
        QCOMPARE(stat(local(real).c_str(), &info), 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0640));
    }

    // A temporary name built from the target's would pass the longest name a folder
    // allows, and the rename would fail.
    void replaces_a_file_with_the_longest_name() {
        const QString path = dir_->filePath(QString(255 - 4, 'n') + ".ORV");
        put(path, "old");
        QCOMPARE(write_file_atomically(local(path), "new").reason(), std::string());
        QCOMPARE(slurp(path), std::string("new"));
    }

    void failed_write_leaves_the_earlier_file() {
        const QString path = dir_->filePath("s.ORV");
        put(path, "earlier");
        std::string reason;
        {
            FileSizeLimit limit(4);
            QVERIFY(limit.ok());
            reason = write_file_atomically(local(path), "a longer session text").reason();
        }
        QCOMPARE(reason, std::string("File too large"));
        QCOMPARE(slurp(path), std::string("earlier"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"s.ORV"});
    }

    // Each step says by itself whether it succeeded, as the callers ask it; a
    // failure says why.
    void a_result_tells_success_from_failure() {
        const WriteResult saved = write_file_atomically(local(dir_->filePath("s.ORV")), "x");
        QVERIFY(saved.ok());
        QVERIFY(!saved.failed());
        const WriteResult refused = write_file_atomically(local(dir_->filePath("none/s.ORV")), "x");
        QVERIFY(refused.failed());
        QVERIFY(!refused.ok());
        QCOMPARE(refused.reason(), std::string("No such file or directory"));
        AtomicFileWriter writer;
        QVERIFY(writer.open(local(dir_->filePath("none/s.ORV"))).failed());
        QVERIFY(writer.write("x").failed());  // a closed writer fails every step
        QVERIFY(writer.commit().failed());
        QCOMPARE(slurp(dir_->filePath("s.ORV")), std::string("x"));
    }

    void reports_a_missing_folder() {
        QCOMPARE(write_file_atomically(local(dir_->filePath("none/s.ORV")), "x").reason(),
                 std::string("No such file or directory"));
    }

    // A folder the user may not write in, holding a file the user may: nothing is
    // written in place, where a full disk or a kill would leave the file cut short.
    // The reason says why and where saving works.
    void in_a_folder_where_no_new_file_can_be_made_data() {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("reason");
        QTest::newRow("an ordinary file is left as it was") << false << "allows no new files";
        QTest::newRow("a named pipe is refused as such") << true << "This is a named pipe";
    }
    void in_a_folder_where_no_new_file_can_be_made() {
        QFETCH(bool, pipe);
        QFETCH(QString, reason);
        const QString path = file_in_read_only_folder("s.ORV", pipe);
        QVERIFY(!path.isEmpty());
        const QString folder = QFileInfo(path).path();
        const std::string wanted = reason.toStdString();
        const std::string failed = as_unprivileged_user([&] {
            alarm(5);  // a wait ends the child, and the test fails
            const auto lacks = [&](const std::string& step, const std::string& got,
                                   const std::string& part) -> std::string {
                if (got.find(part) != std::string::npos) return {};
                return step + ": \"" + got + "\" does not say \"" + part + "\"";
            };
            std::string first =
                lacks("the file", write_file_atomically(local(path), "new").reason(), wanted);
            if (first.empty() && !pipe) {
                AtomicFileWriter writer;
                first = lacks("the writer", writer.open(local(path)).reason(), "Save As");
            }
            if (!first.empty()) return first;
            return lacks("a new file beside it",
                         write_file_atomically(local(folder + "/other.ORV"), "x").reason(),
                         "allows no new files");
        });
        writable_again(folder);
        QVERIFY2(failed.empty(), failed.c_str());
        if (!pipe) QCOMPARE(slurp(path), std::string("earlier"));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                        QDir::NoDotAndDotDot),
                 QStringList{"s.ORV"});
    }

    // A folder on the way that the user may not enter is said as such, not taken for
    // a folder that allows no new files.
    void a_folder_that_cannot_be_entered() {
        if (geteuid() != 0) QSKIP("needs root, to save as a user who may not enter the folder");
        QCOMPARE(chmod(local(dir_->path()).c_str(), 0700), 0);
        const std::string failed = as_unprivileged_user([&] {
            return unless("saving",
                          write_file_atomically(local(dir_->filePath("s.ORV")), "x").reason(),
                          "Permission denied");
        });
        QVERIFY2(failed.empty(), failed.c_str());
    }

    // Only an ordinary file, or nothing, is ever replaced: a device, a named pipe, a
    // socket or a folder stays as it is, named directly or through a link, for root
    // too.
    void refuses_to_replace_what_is_not_an_ordinary_file_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("through_link");
        QTest::addColumn<QString>("reason");
        for (const bool link : {false, true}) {
            const char* how = link ? ", through a link" : "";
            QTest::addRow("device%s", how) << "device" << link << "a device, not an ordinary file";
            QTest::addRow("named pipe%s", how) << "fifo" << link << "a named pipe";
            QTest::addRow("socket%s", how) << "socket" << link << "a socket";
            QTest::addRow("folder%s", how) << "folder" << link << "a folder, not a file";
        }
    }
    void refuses_to_replace_what_is_not_an_ordinary_file() {
        QFETCH(QString, kind);
        QFETCH(bool, through_link);
        QFETCH(QString, reason);
        const QString node = dir_->filePath("node");
        int socket_fd = -1;
        if (kind == "device") {
            // The null device's numbers, made here: the machine's /dev is never used.
            if (mknod(local(node).c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                QSKIP(qPrintable(QString("cannot make a device node here: ") + strerror(errno)));
            }
        } else if (kind == "fifo") {
            QCOMPARE(mkfifo(local(node).c_str(), 0666), 0);
        } else if (kind == "socket") {
            socket_fd = bound_socket(node);
            QVERIFY(socket_fd >= 0);
        } else {
            QVERIFY(QDir(dir_->path()).mkdir("node"));
        }
        struct stat before {};
        QCOMPARE(lstat(local(node).c_str(), &before), 0);
        QString path = node;
        if (through_link) {
            path = dir_->filePath("link.ORV");
            QVERIFY(QFile::link(node, path));
        }
        for (const bool whole : {true, false}) {
            std::string got;
            if (whole) {
                got = write_file_atomically(local(path), "a session").reason();
            } else {
                AtomicFileWriter writer;
                got = writer.open(local(path)).reason();
                QVERIFY(!writer.is_open());
            }
            QVERIFY2(got.find(reason.toStdString()) != std::string::npos, got.c_str());
            QVERIFY2(got.find(through_link ? "This link leads to " : "This is ") == 0, got.c_str());
        }
        if (socket_fd >= 0) close(socket_fd);
        struct stat after {};
        QCOMPARE(lstat(local(node).c_str(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_rdev, before.st_rdev);
        QVERIFY(!through_link || QFileInfo(path).isSymLink());
        QStringList expected{"node"};
        if (through_link) expected << "link.ORV";
        QCOMPARE(
            QDir(dir_->path())
                .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                           QDir::Name | QDir::Reversed),
            expected);
    }

    // A file the user may not write is not replaced, though the folder would let the
    // rename through: the system's own reason, and the file is as it was.
    void refuses_a_file_the_user_may_not_write_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("read-only") << 0444;
        QTest::newRow("another user's") << 0644;
    }
    void refuses_a_file_the_user_may_not_write() {
        QFETCH(int, mode);
        const QString folder = shared_folder(0777);
        QVERIFY(!folder.isEmpty());
        const QString path = folder + "/s.ORV";
        put(path, "earlier");
        QCOMPARE(chmod(local(path).c_str(), mode_t(mode)), 0);
        const std::string failed = as_unprivileged_user([&] {
            const std::string first = unless(
                "saving", write_file_atomically(local(path), "new").reason(), "Permission denied");
            if (!first.empty()) return first;
            AtomicFileWriter writer;
            return unless("the writer", writer.open(local(path)).reason(), "Permission denied");
        });
        QVERIFY2(failed.empty(), failed.c_str());
        QCOMPARE(slurp(path), std::string("earlier"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"s.ORV"});
    }

    // What this program writes its author can read, whatever the file it replaces or
    // the file-creation mask allowed; before, the save can tell that the file it
    // would replace cannot be read.
    void the_author_can_read_what_was_saved_data() {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<int>("mask");
        QTest::newRow("replacing a write-only file") << true << 022;
        QTest::newRow("a new file under a mask that allows no reading") << false << 0477;
    }
    void the_author_can_read_what_was_saved() {
        QFETCH(bool, earlier);
        QFETCH(int, mask);
        const QString folder = shared_folder(0777);
        QVERIFY(!folder.isEmpty());
        const QString path = folder + "/s.ORV";
        if (earlier) {
            put(path, "another patient");
            QCOMPARE(chmod(local(path).c_str(), 0222), 0);  // anyone may write, nobody read
        }
        const std::string failed = as_unprivileged_user([&]() -> std::string {
            if (save_target_unreadable(local(path)) != earlier) {
                return "save_target_unreadable said " + std::string(earlier ? "no" : "yes");
            }
            umask(mode_t(mask));
            const std::string saved =
                unless("saving", write_file_atomically(local(path), "new").reason(), "");
            if (!saved.empty()) return saved;
            if (save_target_unreadable(local(path))) return "still unreadable after the save";
            const FileRead back = read_regular_file(local(path), 100);
            if (back.outcome != FileRead::Outcome::read) return "reading back: " + back.reason;
            return unless("read back", back.bytes, "new");
        });
        QVERIFY2(failed.empty(), failed.c_str());
        struct stat info {};
        QCOMPARE(stat(local(path).c_str(), &info), 0);
        QVERIFY(info.st_mode & S_IRUSR);
        if (earlier) QCOMPARE(info.st_mode & 07777, mode_t(0622));  // the rest as it was
    }

    void save_target_unreadable_is_false_where_nothing_is_hidden() {
        const QString path = dir_->filePath("s.ORV");
        QVERIFY(!save_target_unreadable(local(path)));
        put(path, "x");
        QVERIFY(!save_target_unreadable(local(path)));
        QVERIFY(!save_target_unreadable(local(dir_->path())));
    }

    // A link whose file does not exist yet: the file is made where the link points,
    // read from the link's own folder, and the link stays a link.
    void a_dangling_link_gets_its_file_data() {
        QTest::addColumn<QString>("link");    // in the temporary folder
        QTest::addColumn<QString>("points");  // what the link holds
        QTest::addColumn<QString>("file");    // where the file must appear
        QTest::newRow("beside it") << "s.ORV"
                                   << "real.ORV"
                                   << "real.ORV";
        QTest::newRow("relative to the link's folder, not the working one") << "links/s.ORV"
                                                                            << "../data/real.ORV"
                                                                            << "data/real.ORV";
        QTest::newRow("absolute") << "s.ORV"
                                  << "<dir>/data/real.ORV"
                                  << "data/real.ORV";
        QTest::newRow("a link to a link") << "s.ORV"
                                          << "second.ORV"
                                          << "data/real.ORV";
    }
    void a_dangling_link_gets_its_file() {
        QFETCH(QString, link);
        QFETCH(QString, points);
        QFETCH(QString, file);
        const QDir top(dir_->path());
        QVERIFY(top.mkpath("links") && top.mkpath("data"));
        points.replace("<dir>", dir_->path());
        if (points == "second.ORV") QVERIFY(QFile::link("data/real.ORV", top.filePath(points)));
        QCOMPARE(symlink(local(points).c_str(), local(top.filePath(link)).c_str()), 0);
        QCOMPARE(write_file_atomically(local(top.filePath(link)), "new").reason(), std::string());
        QVERIFY(QFileInfo(top.filePath(link)).isSymLink());
        QCOMPARE(slurp(top.filePath(file)), std::string("new"));
        QVERIFY(!QFileInfo::exists(QDir::current().filePath(points)) || points.startsWith('/'));
    }

    // In a sticky folder that everyone may write in (the classic /tmp), a link that
    // a third user made is not followed, whether its file exists or not; the user's
    // own link there is. The kernel draws the same line for opening.
    void links_in_a_shared_sticky_folder_data() {
        QTest::addColumn<int>("link_owner");
        QTest::addColumn<bool>("target_exists");
        QTest::addColumn<bool>("followed");
        QTest::newRow("another user's, dangling") << 12345 << false << false;
        QTest::newRow("another user's, to a file") << 12345 << true << false;
        QTest::newRow("the user's own, dangling") << 65534 << false << true;
        QTest::newRow("the folder owner's, dangling") << 0 << false << true;
    }
    void links_in_a_shared_sticky_folder() {
        QFETCH(int, link_owner);
        QFETCH(bool, target_exists);
        QFETCH(bool, followed);
        if (geteuid() != 0) QSKIP("needs root, to give the link another owner");
        const QString sticky = shared_folder(01777);
        const QString elsewhere = shared_folder(0777, "elsewhere");
        QVERIFY(!sticky.isEmpty() && !elsewhere.isEmpty());
        const QString target = elsewhere + "/victim.ORV";
        if (target_exists) {
            put(target, "earlier");
            QCOMPARE(chmod(local(target).c_str(), 0666), 0);
        }
        const QString link = sticky + "/s.ORV";
        QCOMPARE(symlink(local(target).c_str(), local(link).c_str()), 0);
        QCOMPARE(lchown(local(link).c_str(), uid_t(link_owner), gid_t(link_owner)), 0);
        const std::string failed = as_unprivileged_user([&]() -> std::string {
            const std::string got = write_file_atomically(local(link), "new").reason();
            if (followed) return unless("saving", got, "");
            if (got.find("another user made in a shared folder") == std::string::npos) {
                return "saving: \"" + got + "\"";
            }
            return {};
        });
        QVERIFY2(failed.empty(), failed.c_str());
        QVERIFY(QFileInfo(link).isSymLink());
        if (followed) {
            QCOMPARE(slurp(target), std::string("new"));
        } else {
            QCOMPARE(QFileInfo::exists(target), target_exists);
            if (target_exists) QCOMPARE(slurp(target), std::string("earlier"));
        }
        QCOMPARE(QDir(sticky).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                        QDir::NoDotAndDotDot),
                 QStringList{"s.ORV"});
    }

    void a_loop_of_links_is_refused() {
        const QString a = dir_->filePath("a.ORV");
        const QString b = dir_->filePath("b.ORV");
        QVERIFY(QFile::link(b, a) && QFile::link(a, b));
        QCOMPARE(write_file_atomically(local(a), "x").reason(),
                 std::string("Too many levels of symbolic links"));
    }

    // The new file's name shows which file it is for and stays within the longest
    // name a folder allows, cut between whole characters.
    void temporary_name_names_its_target_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("whole");  // the whole name is in it
        QTest::newRow("short") << "Moreau.ORV" << true;
        QTest::newRow("the longest") << QString(251, 'n') + ".ORV" << false;
        QTest::newRow("the longest, in two-byte letters")
            << QString(125, QChar(0xe9)) + ".ORV" << false;
    }
    void temporary_name_names_its_target() {
        QFETCH(QString, name);
        QFETCH(bool, whole);
        const QString path = dir_->filePath(name);
        put(path, "earlier");
        AtomicFileWriter writer;
        QCOMPARE(writer.open(local(path)).reason(), std::string());
        const QString temporary =
            QFileInfo(QFile::decodeName(writer.temporary_path().c_str())).fileName();
        QVERIFY(QFile::exists(QFile::decodeName(writer.temporary_path().c_str())));
        QVERIFY(QFile::encodeName(temporary).size() <= 255);
        QVERIFY2(temporary.endsWith(".orvel-tmp"), qPrintable(temporary));
        QVERIFY2(temporary.startsWith("." + (whole ? name : name.left(60))), qPrintable(temporary));
        QVERIFY(!temporary.contains(QChar::ReplacementCharacter));
        QCOMPARE(writer.commit().reason(), std::string());
        QCOMPARE(slurp(path), std::string());
    }

    // A save that was killed leaves its new file behind. The next successful save of
    // the same target removes those of the user's own, and nothing else: not another
    // target's, not another user's, not one that a running save holds, not anything
    // that merely looks alike.
    void a_save_removes_its_own_leftovers() {
        const QDir::Filters everything =
            QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot;
        const QString path = dir_->filePath("s.ORV");
        put(path, "earlier");
        const QString ours = qname(temporary_name("s.ORV", "abcd1234"));
        const QStringList kept{
            qname(temporary_name("other.ORV", "abcd1234")),  // another target's
            qname(temporary_name("s.ORV", "ABCD1234")),      // not our random part
            qname(temporary_name("s.ORV", "abcd123")),       // nor this
            ".orvel-abcd1234.tmp",                           // an older kind, for no name
            "s.ORV~",
            "s.ORV.orvel-tmp",
        };
        put(dir_->filePath(ours), "a complete copy");
        for (const QString& name : kept) put(dir_->filePath(name), "not ours to remove");
        QStringList expected = kept;
        const QString folder_alike = qname(temporary_name("s.ORV", "fold3r00"));
        QVERIFY(QDir(dir_->path()).mkdir(folder_alike));
        expected << folder_alike;
        const QString pipe_alike = qname(temporary_name("s.ORV", "fifo0000"));
        QCOMPARE(mkfifo(local(dir_->filePath(pipe_alike)).c_str(), 0600), 0);
        expected << pipe_alike;
        if (geteuid() == 0) {
            const QString theirs = qname(temporary_name("s.ORV", "other000"));
            put(dir_->filePath(theirs), "another user's");
            QCOMPARE(chown(local(dir_->filePath(theirs)).c_str(), 12345, 12345), 0);
            expected << theirs;
        }
        // Another save of the same file, still at work.
        AtomicFileWriter running;
        QCOMPARE(running.open(local(path)).reason(), std::string());
        QCOMPARE(running.write("the other save").reason(), std::string());
        expected << QFileInfo(QFile::decodeName(running.temporary_path().c_str())).fileName();

        QCOMPARE(write_file_atomically(local(path), "new").reason(), std::string());
        expected << "s.ORV";
        QStringList left = QDir(dir_->path()).entryList(everything);
        expected.sort();
        left.sort();
        QCOMPARE(left, expected);
        QCOMPARE(slurp(path), std::string("new"));
        QCOMPARE(running.commit().reason(), std::string());
        QCOMPARE(slurp(path), std::string("the other save"));
    }

    // Written in pieces, the target keeps its earlier bytes until the commit, and
    // nothing but the target is left afterwards.
    void writer_puts_the_pieces_in_place_on_commit() {
        const QString path = dir_->filePath("table.csv");
        put(path, "earlier");
        AtomicFileWriter writer;
        QCOMPARE(writer.open(local(path)).reason(), std::string());
        QCOMPARE(writer.write("one,").reason(), std::string());
        QCOMPARE(writer.write("").reason(), std::string());
        QCOMPARE(writer.write("two\r\n").reason(), std::string());
        QCOMPARE(slurp(path), std::string("earlier"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QCOMPARE(writer.commit().reason(), std::string());
        QCOMPARE(slurp(path), std::string("one,two\r\n"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"table.csv"});
    }

    void writer_not_committed_leaves_nothing_data() {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("new file, cancelled") << false << true;
        QTest::newRow("new file, destroyed") << false << false;
        QTest::newRow("replacing, cancelled") << true << true;
        QTest::newRow("replacing, destroyed") << true << false;
    }
    void writer_not_committed_leaves_nothing() {
        QFETCH(bool, earlier);
        QFETCH(bool, cancel);
        const QString path = dir_->filePath("table.csv");
        if (earlier) put(path, "earlier");
        {
            AtomicFileWriter writer;
            QCOMPARE(writer.open(local(path)).reason(), std::string());
            QCOMPARE(writer.write("part of a table").reason(), std::string());
            if (cancel) {
                writer.cancel();
                QVERIFY(!writer.is_open());
            }
        }
        const QStringList left = QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, earlier ? QStringList{"table.csv"} : QStringList{});
        if (earlier) QCOMPARE(slurp(path), std::string("earlier"));
    }

    void writer_failure_removes_the_new_file_and_sticks() {
        const QString path = dir_->filePath("table.csv");
        std::string first;
        std::string later;
        {
            AtomicFileWriter writer;
            QCOMPARE(writer.open(local(path)).reason(), std::string());
            {
                FileSizeLimit limit(4);
                QVERIFY(limit.ok());
                first = writer.write("more than four bytes").reason();
            }
            QVERIFY(!writer.is_open());
            later = writer.write("x").reason();
            QCOMPARE(writer.commit().reason(), first);
        }
        QCOMPARE(first, std::string("File too large"));
        QCOMPARE(later, first);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    void writer_refuses_a_folder_and_a_missing_folder() {
        AtomicFileWriter writer;
        const std::string folder = writer.open(local(dir_->path())).reason();
        QVERIFY2(folder.starts_with("This is a folder, not a file"), folder.c_str());
        QCOMPARE(writer.error(), EISDIR);
        QCOMPARE(writer.open(local(dir_->filePath("none/table.csv"))).reason(),
                 std::string("No such file or directory"));
        QCOMPARE(writer.error(), ENOENT);
    }

private:
    static QString qname(const std::string& name) { return QFile::decodeName(name.c_str()); }

    // A socket bound at `path`, or -1.
    static int bound_socket(const QString& path) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = local(path);
        if (fd < 0 || name.size() >= sizeof address.sun_path) return -1;
        name.copy(address.sun_path, name.size());
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }

    // A folder with `mode` inside the temporary one, which everyone may enter, so
    // that the user of as_unprivileged_user reaches it. Empty when a step fails.
    QString shared_folder(mode_t mode, const QString& name = "shared") {
        if (chmod(local(dir_->path()).c_str(), 0755) != 0) return {};
        const QString folder = dir_->filePath(name);
        if (!QDir(dir_->path()).mkdir(name) || chmod(local(folder).c_str(), mode) != 0) return {};
        return folder;
    }

    // A file anyone may write, with "earlier" in it (or, with `pipe`, a named pipe
    // anyone may open), in a folder no one but its owner may write in (and the owner
    // gives up root in as_unprivileged_user). Empty when a step fails.
    QString file_in_read_only_folder(const QString& name, bool pipe = false) {
        if (!QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ExeOwner | QFile::ReadOther |
                                                     QFile::ExeOther)) {
            return {};
        }
        const QString folder = dir_->filePath("read-only");
        if (!QDir(dir_->path()).mkdir("read-only")) return {};
        const QString path = folder + "/" + name;
        if (pipe) {
            if (mkfifo(local(path).c_str(), 0666) != 0) return {};
        } else {
            put(path, "earlier");
            if (QTest::currentTestFailed()) return {};
        }
        if (!QFile::setPermissions(path, QFileDevice::Permissions(0x6666))) return {};
        if (!QFile::setPermissions(
                folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther)) {
            return {};
        }
        return path;
    }

    // So that the temporary folder can be removed.
    static void writable_again(const QString& folder) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestFileIo)
#include "test_file_io.moc"
