// The program's own Save, Save as PDF or orvel-score run over and over, for
// scripts/kill-during-save.sh, which kills it at random moments and then checks
// that the target holds one whole version and that the next save clears what the
// killed one left.
//
// Usage: orvel_save_rounds texts FOLDER        writes FOLDER/a and FOLDER/b, the
//                                              two session texts that Save writes
//        orvel_save_rounds session|pdf TARGET [once]
//                                              saves to TARGET, versions a and b in
//                                              turn, for ever (or once, version a);
//                                              prints "ready" before the first save
#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "gui/app/orvel_app.h"
#include "support/fake_dialogs.h"
#include "support/sample_session.h"

namespace {

// Two versions of one patient's session (no "Replace session" question between
// them): they differ in the clinician only.
void set_version(orvel::OrvelApp& app, bool a) {
    app.var_clinician.set(a ? "Version A" : "Version B, a little longer");
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s texts FOLDER | session|pdf TARGET [once]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const QString target = QString::fromLocal8Bit(argv[2]);
    const bool once = argc > 3 && std::strcmp(argv[3], "once") == 0;

    QWidget root;
    orvel::testing::FakeDialogs dialogs;
    dialogs.every_path = target;
    orvel::OrvelApp app(&root, &dialogs);
    orvel::testing::fill_session(app);

    if (mode == "texts") {
        // Saved the program's own way, so that they are the bytes a Save writes.
        for (const bool a : {true, false}) {
            set_version(app, a);
            app.current_file = target + (a ? "/a" : "/b");
            app.save_file_quick();
        }
        return dialogs.failure_shown() ? 1 : 0;
    }
    if (mode != "session" && mode != "pdf") return 2;

    std::printf("ready\n");
    std::fflush(stdout);
    for (bool a = true;; a = !a) {
        set_version(app, a);
        dialogs.clear();
        if (mode == "session") {
            app.current_file = target;
            app.save_file_quick();
        } else {
            app.save_as_pdf();
        }
        const bool saved =
            dialogs.messages().size() == 1 && dialogs.messages()[0].kind == QString("info");
        if (!saved) {
            for (const auto& call : dialogs.messages()) {
                std::fprintf(stderr, "%s\n", qPrintable(call.text));
            }
            return 1;
        }
        if (once) return 0;
    }
}
