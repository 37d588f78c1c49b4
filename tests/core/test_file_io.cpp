// Whole files read and written with the system's calls: what the session files,
// the reports and orvel-score rely on.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>

#include "core/files/file_io.h"

using namespace orvel;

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

// Runs `body` as an ordinary user: a child process that gives up root where the
// tests run as root. Returns the child's exit status.
template <typename Body>
int as_unprivileged_user(Body body) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
        _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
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

    // A file of the system tells the size 0 and still has text: it is read to its
    // end, and no further than one byte past the limit.
    void a_file_that_tells_no_size_is_read_to_its_end() {
        const std::string path = "/proc/self/status";
        struct stat info {};
        if (stat(path.c_str(), &info) != 0 || info.st_size != 0) QSKIP("no /proc here");
        const FileRead whole = read_regular_file(path, 1 << 20);
        QCOMPARE(whole.outcome, FileRead::Outcome::read);
        QVERIFY(whole.bytes.rfind("Name:", 0) == 0);
        QVERIFY(whole.bytes.size() > 64);
        const FileRead cut = read_regular_file(path, 64);
        QCOMPARE(cut.outcome, FileRead::Outcome::too_large);
        QCOMPARE(cut.size, std::uint64_t(65));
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
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            auto* handler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit = old;
            limit.rlim_cur = 4;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
            reason = write_file_atomically(local(path), "a longer session text");
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, handler);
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
        QVERIFY(QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                        QFile::ExeOwner | QFile::ReadOther |
                                                        QFile::ExeOther));
        const QString folder = dir_->filePath("read-only");
        QVERIFY(QDir(dir_->path()).mkdir("read-only"));
        const QString path = folder + "/s.ORV";
        if (pipe) {
            QCOMPARE(mkfifo(local(path).c_str(), 0666), 0);
        } else {
            put(path, "earlier");
        }
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions(0x6666)));
        QVERIFY(QFile::setPermissions(
            folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
        const std::string wanted = reason.toStdString();
        const int status = as_unprivileged_user([&] {
            alarm(5);  // a wait ends the child, and the test fails
            if (write_file_atomically(local(path), "new") != wanted) return 1;
            if (write_file_atomically(local(folder + "/other.ORV"), "x") != "Permission denied")
                return 2;
            return 0;
        });
        QVERIFY(
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(status, 0);
        if (!pipe) QCOMPARE(slurp(path), std::string("new"));
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestFileIo)
#include "test_file_io.moc"
