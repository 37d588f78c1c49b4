// A logo.png in a fresh working directory while it lives, as a clinic puts its logo
// beside the program: the splash and every page show it above their titles. The
// application object loads it when it is built, so build it after this.
#pragma once

#include <QDir>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <QtTest>

namespace orvel::testing {

class LogoInWorkingDirectory {
public:
    // An empty size: no logo, and the working directory stays.
    explicit LogoInWorkingDirectory(QSize size) : before_(QDir::currentPath()) {
        if (size.isEmpty()) return;
        QImage logo(size, QImage::Format_RGB32);
        logo.fill(Qt::darkCyan);
        QVERIFY(logo.save(folder_.filePath("logo.png")));
        QVERIFY(QDir::setCurrent(folder_.path()));
    }
    ~LogoInWorkingDirectory() { QDir::setCurrent(before_); }
    LogoInWorkingDirectory(const LogoInWorkingDirectory&) = delete;
    LogoInWorkingDirectory& operator=(const LogoInWorkingDirectory&) = delete;

private:
    QTemporaryDir folder_;
    QString before_;
};

}  // namespace orvel::testing
