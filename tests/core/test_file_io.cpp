// Whole files read and written with the system's calls: what the session files,
// the reports and orvel-score rely on.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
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
        QCOMPARE(write_file_atomically(local(path), "abc"), std::string());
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
        QCOMPARE(write_file_atomically(local(link), "new"), std::string());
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
        QCOMPARE(write_file_atomically(local(path), "new"), std::string());
        QCOMPARE(slurp(path), std::string("new"));
    }

    void failed_write_leaves_the_earlier_file() {
        const QString path = dir_->filePath("s.ORV");
        put(path, "earlier");
        std::string reason;
        {
            FileSizeLimit limit(4);
            QVERIFY(limit.ok());
            reason = write_file_atomically(local(path), "a longer session text");
        }
        QCOMPARE(reason, std::string("File too large"));
        QCOMPARE(slurp(path), std::string("earlier"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"s.ORV"});
    }

    void reports_a_missing_folder() {
        QCOMPARE(write_file_atomically(local(dir_->filePath("none/s.ORV")), "x"),
                 std::string("No such file or directory"));
    }

    // A folder the user may not write in, holding a file the user may: the file is
    // written in place. A new file there is still refused.
    void in_a_folder_where_no_new_file_can_be_made_data() {
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("reason");
        QTest::newRow("an ordinary file is written in place") << false << "";
        // Opening a named pipe to write would wait for a reader for ever.
        QTest::newRow("a named pipe is not") << true << "Permission denied";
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
            const std::string first =
                unless("the file", write_file_atomically(local(path), "new"), wanted);
            if (!first.empty()) return first;
            return unless("a new file beside it",
                          write_file_atomically(local(folder + "/other.ORV"), "x"),
                          "Permission denied");
        });
        writable_again(folder);
        QVERIFY2(failed.empty(), failed.c_str());
        if (!pipe) QCOMPARE(slurp(path), std::string("new"));
    }

    // Written in pieces, the target keeps its earlier bytes until the commit, and
    // nothing but the target is left afterwards.
    void writer_puts_the_pieces_in_place_on_commit() {
        const QString path = dir_->filePath("table.csv");
        put(path, "earlier");
        AtomicFileWriter writer;
        QCOMPARE(writer.open(local(path)), std::string());
        QCOMPARE(writer.write("one,"), std::string());
        QCOMPARE(writer.write(""), std::string());
        QCOMPARE(writer.write("two\r\n"), std::string());
        QCOMPARE(slurp(path), std::string("earlier"));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
        QCOMPARE(writer.commit(), std::string());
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
            QCOMPARE(writer.open(local(path)), std::string());
            QCOMPARE(writer.write("part of a table"), std::string());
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
            QCOMPARE(writer.open(local(path)), std::string());
            {
                FileSizeLimit limit(4);
                QVERIFY(limit.ok());
                first = writer.write("more than four bytes");
            }
            QVERIFY(!writer.is_open());
            later = writer.write("x");
            QCOMPARE(writer.commit(), first);
        }
        QCOMPARE(first, std::string("File too large"));
        QCOMPARE(later, first);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    void writer_refuses_a_folder_and_a_missing_folder() {
        AtomicFileWriter writer;
        QCOMPARE(writer.open(local(dir_->path())), std::string("Is a directory"));
        QCOMPARE(writer.open(local(dir_->filePath("none/table.csv"))),
                 std::string("No such file or directory"));
        QCOMPARE(writer.error(), ENOENT);
    }

    // Unlike write_file_atomically, the writer never falls back to writing in place:
    // a failure part of the way must not leave a cut-short file.
    void writer_never_writes_in_place() {
        const QString path = file_in_read_only_folder("table.csv");
        QVERIFY(!path.isEmpty());
        const std::string failed = as_unprivileged_user([&] {
            AtomicFileWriter writer;
            return unless("opening", writer.open(local(path)), "Permission denied");
        });
        writable_again(QFileInfo(path).path());
        QVERIFY2(failed.empty(), failed.c_str());
        QCOMPARE(slurp(path), std::string("earlier"));
    }

private:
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
