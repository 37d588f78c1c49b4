// The road of one administration, as a clinician takes it, on the real
// application: the patient typed in, the choices made, every item answered, the
// results read, the session saved, the report written, and the session opened
// again in a fresh start of the program and saved over.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "core/questionnaire/constants.h"
#include "core/questionnaire/item_bank.h"
#include "core/report/pdf_availability.h"
#include "gui/app/qt_text.h"
#include "support/app_fixture.h"
#include "support/items_helpers.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// Form A reverse-scores items 1, 7, 9, 13, 15 and 16; Form B items 4, 8, 14, 15,
// 16 and 18. "B" on every unaided item and "E" on every aided one give the same
// scores in both forms: unaided (12 x 87 + 6 x 12) / 18 = 62.0, aided
// (12 x 25 + 6 x 75) / 18 = 41.67, benefit 20.33.
const std::string UNAIDED = "B";
// Both answers must stay single letters: one helper sends the first character as a key and then
// expects the list to show the whole string.
const std::string AIDED = "E";

// A failed check here leaves only this helper, not the test that called it. Callers that must not
// go on after a failure ask QTest::currentTestFailed() themselves.
void click(AppFixture& f, const QString& name) {
    auto* button = f.find<QAbstractButton>(name);
    QVERIFY2(button != nullptr, qPrintable(name));
    // A user could not press a hidden or disabled button, so the road must not either; the message
    // names the button at fault.
    QVERIFY2(button->isVisible() && button->isEnabled(), qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Adds to what the entry already holds and does not clear it. The later step that adds a remark to
// the clinician's name depends on this.
void type_into(AppFixture& f, const QString& entry_name, const QString& text) {
    auto* entry = f.find<QLineEdit>(entry_name);
    QVERIFY2(entry != nullptr, qPrintable(entry_name));
    entry->setFocus();
    for (const QChar c : text) {
        // Plain ASCII characters go through keyClick. In "María" the accented letter takes the
        // other branch, with the character carried as the text of a key event.
        if (c.unicode() < 0x80) {
            QTest::keyClick(entry, c.toLatin1());
        } else {  // as a keyboard layout with the letter sends it
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(entry, &press);
        }
    }
}

// Clicks the middle of the tab's own rectangle, then checks that the page really changed, so later
// steps do not look for widgets on the wrong tab.
void select_tab_by_mouse(AppFixture& f, Tab tab) {
    QTabBar* bar = f.app().notebook->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab_index(tab)).center());
    QCOMPARE(f.app().notebook->currentIndex(), tab_index(tab));
}

// A missing label gives a text with its name, so the comparison fails with a readable message and
// no null pointer is used.
QString text_of(AppFixture& f, const QString& label) {
    auto* widget = f.find<QLabel>(label);
    return widget != nullptr ? widget->text() : QString("<missing %1>").arg(label);
}

// Expects the Items tab to be open at the first item with no message shown yet. It answers both
// columns, moves on, and leaves one message behind, which the caller clears before counting
// dialogs again.
void answer_one_item_per_page(AppFixture& f) {
    // Buttons are named by the letter's zero-based position, so B is "unaided_1" and E is
    // "aided_4".
    const int b = letter_position(UNAIDED);
    const int e = letter_position(AIDED);
    for (int item = 0; item < 18; ++item) {
        // The page may appear a moment after the tab or the Next button is clicked, so this waits
        // for it and does not fail at once.
        QTRY_VERIFY(f.find<QWidget>("unaided_0") != nullptr &&
                    f.find<QWidget>("unaided_0")->isVisible());
        // The button names are the same for all items. The item number in the label shows that
        // Next really moved on and that the same item is not being answered twice.
        QVERIFY(f.find<QLabel>("q_label")->text().startsWith(QString("Item %1:  ").arg(item + 1)));
        click(f, QString("unaided_%1").arg(b));
        click(f, QString("aided_%1").arg(e));
        QCOMPARE(f.find<QAbstractButton>("btn_next")->text(),
                 item == 17 ? QString("Last Item ▶") : QString("Next ▶"));
        click(f, "btn_next");
        // A check that fails inside click() returns from click() alone; without this the loop
        // would go on and report follow-up failures.
        if (QTest::currentTestFailed()) return;
    }
    // Pressing the button on item 18 shows the message instead of another page. Exactly one
    // message also means that none came up on the way.
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].title, QString("Items complete"));
    QCOMPARE(messages[0].text, QString("You have answered all items."));
}

void answer_all_items(AppFixture& f) {
    for (int item = 0; item < 18; ++item) {
        for (const auto& [column, letter] : {std::pair{"unaided", UNAIDED}, {"aided", AIDED}}) {
            // All items are on one page here, so the boxes are told apart by column and item
            // number and no page change is needed.
            auto* box = letter_box(f, column, item);
            QVERIFY(box != nullptr);
            box->setFocus();
            QTest::keyClick(box, letter[0]);  // a pick from the list by its letter
            QCOMPARE(box->currentText(), qtext(letter));
        }
    }
    // Unlike the paged layout, this one shows no message when the last item is answered.
    QVERIFY(f.dialogs().messages().isEmpty());
}

}  // namespace

// Runs the whole road once per layout, with a different form in each. The answers are chosen so
// that both runs expect the same figures.
class RoadTest : public QObject {
    Q_OBJECT

private slots:
    void one_administration_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("layout");
        QTest::newRow("Form A, one question per page") << "A"
                                                       << "paged";
        QTest::newRow("Form B, all questions on one page") << "B"
                                                           << "all";
    }

    void one_administration() {
        QFETCH(QString, form);
        QFETCH(QString, layout);
        // Declared outside the inner block so that the saved session is still there for the second
        // application. The folder and its files are removed when the test ends.
        QTemporaryDir folder;
        const QString session_path = folder.filePath("Lopez_Ruiz.ORV");
        const QString report_path = folder.filePath("Lopez_Ruiz_ORVEL.pdf");

        {
            // 1. Start: the Patient tab with today's date and nothing chosen.
            AppFixture f(CivilDate{2026, 12, 20});
            // The window must be active for typed keys and focus changes to work as they do for a
            // user.
            QVERIFY(f.activate());
            QCOMPARE(f.app().notebook->currentIndex(), tab_index(Tab::patient));
            QCOMPARE(f.find<QLineEdit>("test_date_entry")->text(), QString("12/20/2026"));

            // 2. The patient, and the three choices.
            type_into(f, "first_name_entry", "María");
            type_into(f, "last_name_entry", "Lopez Ruiz");
            type_into(f, "dob_entry", "3/7/1950");
            QTest::keyClick(f.find<QWidget>("dob_entry"), Qt::Key_Tab);  // leaving checks it
            // By December 2026 the March birthday has passed: 2026 - 1950 = 76.
            QCOMPARE(f.find<QLineEdit>("age_entry")->text(), QString("76"));
            click(f, "gender_female");
            type_into(f, "clinician_entry", "Dr. Ng");
            click(f, "form_" + form);
            click(f, "layout_" + layout);
            click(f, "type_both");
            // A valid date of birth and the choices must raise no dialog; a warning about the date
            // would show up here.
            QVERIFY(f.dialogs().calls.isEmpty());

            // 3. Every item answered.
            select_tab_by_mouse(f, Tab::items);
            if (layout == "paged") {
                answer_one_item_per_page(f);
            } else {
                QTRY_VERIFY(f.find<QWidget>("unaided_letter_0") != nullptr &&
                            f.find<QWidget>("unaided_letter_0")->isVisible());
                answer_all_items(f);
            }
            // Stops if a helper failed, since incomplete answers would make the scores below fail
            // for a misleading reason.
            if (QTest::currentTestFailed()) return;

            // 4. The results.
            select_tab_by_mouse(f, Tab::results);
            QCOMPARE(text_of(f, "lbl_unaided_val"), QString("Unaided Global: 62.0%"));
            QCOMPARE(text_of(f, "lbl_aided_val"), QString("Aided Global: 41.7%"));
            QCOMPARE(text_of(f, "lbl_benefit_val"),
                     QString("Global Benefit (Unaided – Aided): 20.3%"));
            QCOMPARE(text_of(f, "lbl_unaided_interp"),
                     QString("Unaided: Your score is better (lower) than 66.7% of successful "
                             "hearing-aid users."));
            QCOMPARE(text_of(f, "lbl_aided_interp"),
                     QString("Aided: Your score is better (lower) than 34.0% of successful "
                             "hearing-aid users."));
            QCOMPARE(text_of(f, "lbl_benefit_interp"),
                     QString("Benefit: Your improvement is better than 26.5% of successful "
                             "hearing-aid users."));

            // 5. Save As, proposing the last name.
            f.dialogs().clear();
            // The path is set before the click because the file dialog is answered while the click
            // is being handled. Clearing first drops the message left by the paged layout, so the
            // calls count from zero.
            f.dialogs().next_path(session_path);
            click(f, "btn_save_as");
            QCOMPARE(f.dialogs().calls.size(), 2);
            QCOMPARE(f.dialogs().calls[0].kind, QString("save_file"));
            // The space in "Lopez Ruiz" becomes an underscore in the proposed name.
            QCOMPARE(f.dialogs().calls[0].text, QString("Lopez_Ruiz"));
            QCOMPARE(f.dialogs().calls[1].title, QString("Saved"));
            QCOMPARE(f.dialogs().calls[1].text, "File saved:\n" + session_path);

            // 6. The report.
            f.dialogs().clear();
            f.dialogs().next_path(report_path);
            click(f, "btn_save_pdf");
            // Whether a PDF can be written depends on the machine or build. Without a writer the
            // click must explain this in a message, and the rest of the road still runs.
            if (pdf_writer_available()) {
                QCOMPARE(f.dialogs().calls.size(), 2);
                QCOMPARE(f.dialogs().calls[0].text, QString("Lopez_Ruiz_ORVEL"));
                QCOMPARE(f.dialogs().calls[1].text, "PDF saved:\n" + report_path);
                QFile report(report_path);
                QVERIFY(report.open(QIODevice::ReadOnly));
                // PDF files begin with these five characters, so this shows that a document was
                // written and not an empty file.
                QVERIFY(report.read(5) == "%PDF-");
            } else {
                QCOMPARE(f.dialogs().messages()[0].title, QString("PDF not available"));
            }
        }

        // 7. A later start of the program opens the session again.
        AppFixture g(CivilDate{2027, 3, 7});
        // The first application is gone by now, so whatever this one shows comes from the file and
        // not from memory.
        select_tab_by_mouse(g, Tab::open);
        g.dialogs().next_path(session_path);
        click(g, "btn_browse_load");
        QCOMPARE(g.app().notebook->currentIndex(), tab_index(Tab::patient));
        QCOMPARE(text_of(g, "lbl_loaded_info"), "Loaded file:\n" + session_path);
        QCOMPARE(g.find<QLineEdit>("first_name_entry")->text(), QString("María"));
        QCOMPARE(g.find<QLineEdit>("last_name_entry")->text(), QString("Lopez Ruiz"));
        // The test date stays that of the first session although the program now runs on a later
        // day.
        QCOMPARE(g.find<QLineEdit>("test_date_entry")->text(), QString("12/20/2026"));
        QCOMPARE(g.find<QLineEdit>("dob_entry")->text(), QString("3/7/1950"));
        // The second start falls on the birthday itself, so the age has just gone from 76 to 77.
        // The age must be worked out anew on opening, not read back as stored.
        QCOMPARE(g.find<QLineEdit>("age_entry")->text(), QString("77"));  // as of today
        QCOMPARE(g.find<QLineEdit>("clinician_entry")->text(), QString("Dr. Ng"));
        for (const QString& name : QStringList{"gender_female", "form_" + form, "layout_" + layout,
                                               QString("type_both")}) {
            QVERIFY2(g.find<QRadioButton>(name)->isChecked(), qPrintable(name));
        }
        QCOMPARE(g.app().responses_unaided, Answers(18, UNAIDED));
        QCOMPARE(g.app().responses_aided, Answers(18, AIDED));
        QCOMPARE(g.app().global_unaided, StoredScore(ScoreValue::real(62.0)));
        // The benefit keeps its full precision of 20.33; a value rounded to 20.3 for display would
        // fail here.
        QCOMPARE(g.app().global_benefit->as_double(), 62.0 - 750.0 / 18.0);
        QCOMPARE(g.app().current_file, std::optional<QString>(session_path));
        // The form's items must be loaded along with its name, or the Items tab could show the
        // questions of another form.
        QVERIFY(g.app().current_questions == form_for_code(form.toStdString()).questions);

        // The session continues: the items show the stored answers, and Save writes
        // over the opened file without asking.
        select_tab_by_mouse(g, Tab::items);
        if (layout == "paged") {
            QTRY_VERIFY(g.find<QRadioButton>("unaided_1") != nullptr &&
                        g.find<QRadioButton>("unaided_1")->isVisible());
            // Position 1 is the letter B on the first item, as answered in the first session.
            QVERIFY(g.find<QRadioButton>("unaided_1")->isChecked());
        } else {
            // The last item of the second column is looked at, so an answer lost at the end of the
            // list would be noticed.
            QCOMPARE(g.find<QComboBox>("aided_letter_17")->currentText(), QString("E"));
        }
        select_tab_by_mouse(g, Tab::patient);
        type_into(g, "clinician_entry", " (review)");
        select_tab_by_mouse(g, Tab::results);
        // Entering Results computes again from the restored answers and must reach the same score
        // as before the file was saved.
        QCOMPARE(text_of(g, "lbl_unaided_val"), QString("Unaided Global: 62.0%"));
        g.dialogs().clear();
        click(g, "btn_save");
        // One call means that only the confirmation appeared. A second one would mean that a file
        // dialog had asked for a path.
        QCOMPARE(g.dialogs().calls.size(), 1);
        QCOMPARE(g.dialogs().calls[0].text, "File saved:\n" + session_path);
        QFile saved(session_path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The new clinician's name can only come from the second save, so this shows that the file
        // was written over and not just reported as saved.
        QVERIFY(saved.readAll().contains("\"clinician\": \"Dr. Ng (review)\""));
    }
};

QTEST_MAIN(RoadTest)
#include "test_road.moc"
