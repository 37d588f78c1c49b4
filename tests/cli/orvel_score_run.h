// What the orvel-score tests share: the program run in a folder, and files put and
// read back around it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <functional>

namespace orvel_score_test {

struct Ran {
    int status = -1;  // the exit status, or -2 when the program did not exit normally
    QByteArray out;
    QByteArray err;
};

// Runs orvel-score in `folder` with `arguments`. `in_child` runs in the child
// before the program starts (closing or replacing its standard output, limits).
inline Ran run(const QString& folder, const QStringList& arguments,
               std::function<void()> in_child = nullptr) {
    QProcess process;
    process.setWorkingDirectory(folder);
    if (in_child) process.setChildProcessModifier(in_child);
    process.start(ORVEL_SCORE_PROGRAM, arguments);
    Ran ran;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        ran.err = "orvel-score did not finish";
        return ran;
    }
    ran.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    ran.out = process.readAllStandardOutput();
    ran.err = process.readAllStandardError();
    return ran;
}

inline void put(const QString& path, const QByteArray& bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

inline QByteArray slurp(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll();
}

}  // namespace orvel_score_test
