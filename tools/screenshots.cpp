// Takes the README's pictures of each tab: a sample administration typed in,
// then each tab selected and the main window saved as a PNG, the Results tab also
// at 1920 x 1080.
// Also writes the session's report as OUTPUT_FOLDER/report.pdf.
// With --dark-desktop it takes one picture instead, of the whole screen: the
// all-items page as it shows on a desktop in a dark colour scheme.
// Usage: orvel_screenshots OUTPUT_FOLDER [--dark-desktop]
//        (scripts/screenshots.sh runs it under Xvfb)
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

#include <cstdio>

#include "gui/app/orvel_app.h"
#include "support/fake_dialogs.h"

namespace {

void settle(int ms = 300) { QTest::qWait(ms); }

bool save(QWidget& root, const QDir& folder, const char* name) {
    settle();
    const QString path = folder.filePath(QString(name) + ".png");
    if (!root.grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const bool dark_desktop = argc == 3 && QString(argv[2]) == "--dark-desktop";
    if (argc != 2 && !dark_desktop) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER [--dark-desktop]\n", argv[0]);
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(".")) return 1;

    QWidget root;
    // The report's save dialog gets a fixed path; message boxes go to stderr.
    orvel::testing::FakeDialogs dialogs;
    dialogs.every_path = folder.filePath("report.pdf");
    dialogs.every_choice = "Yes";  // a report of an earlier run is replaced
    dialogs.while_open = [](const orvel::testing::DialogCall& call) {
        std::fprintf(stderr, "%s\n", qPrintable(call.text));
    };
    orvel::OrvelApp app(&root, &dialogs);
    root.show();
    settle(600);

    app.var_first_name.set("Alex");
    app.var_last_name.set("Sample");
    app.var_dob.set("04/12/1956");
    app._on_dob_changed();
    app.var_gender.set("other");
    app.var_clinician.set("R. Demo");
    app.var_form.set("A");
    app.var_layout.set("paged");
    app.var_test_type.set("both");
    const char* unaided = "BCBADBCCBCBBCADCBB";
    const char* aided = "DEEDFEDEEEDFEDCEDE";
    for (std::size_t i = 0; i < app.responses_unaided.size(); ++i) {
        app.responses_unaided[i] = std::string(1, unaided[i]);
        app.responses_aided[i] = std::string(1, aided[i]);
    }

    if (dark_desktop) {
        root.move(40, 30);
        app.var_layout.set("all");
        app.notebook->setCurrentIndex(orvel::tab_index(orvel::Tab::items));
        settle(600);
        const QString path = folder.filePath("dark-desktop.png");
        if (!root.screen()->grabWindow(0).save(path)) return 1;
        std::printf("%s\n", qPrintable(path));
        return 0;
    }

    bool ok = save(root, folder, "patient");
    app.notebook->setCurrentIndex(orvel::tab_index(orvel::Tab::items));
    ok = save(root, folder, "items-one-per-page") && ok;
    app.notebook->setCurrentIndex(orvel::tab_index(orvel::Tab::patient));
    app.var_layout.set("all");
    app.notebook->setCurrentIndex(orvel::tab_index(orvel::Tab::items));
    ok = save(root, folder, "items-all") && ok;
    app.notebook->setCurrentIndex(orvel::tab_index(orvel::Tab::results));
    ok = save(root, folder, "results") && ok;
    // The Results page again on a full-HD screen, where the fonts have grown.
    root.resize(1920, 1080);
    ok = save(root, folder, "results-1920x1080") && ok;
    root.resize(950, 650);
    settle();
    app.save_as_pdf();
    app.notebook->setCurrentIndex(orvel::tab_index(orvel::Tab::open));
    ok = save(root, folder, "open") && ok;
    return ok ? 0 : 1;
}
