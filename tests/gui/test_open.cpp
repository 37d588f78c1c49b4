// The Open page and opening a saved session: what is applied and in which order,
// the defaults of missing keys, and files that are refused with nothing changed.
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "core/questionnaire/item_bank.h"
#include "core/session/session_file.h"
#include "gui/app/wrap_label.h"
#include "support/app_fixture.h"
#include "support/session_helpers.h"

// Lets Answers be the type of a test data column. The macro has to stand outside any namespace and
// before the first use of the type with Qt's meta-type system.
Q_DECLARE_METATYPE(orvel::Answers)

using namespace orvel;
using namespace orvel::testing;

namespace {

// The order is first name, last name, test date, date of birth, age, gender, clinician, form,
// layout, test type. Tests below pick entries by position, such as 4 for the age and 7 for the
// form.
QStringList holders(const OrvelApp& app) { return snapshot(app).holders; }

}  // namespace

// Tests write their session files into a temporary folder, open them through the application and
// compare its state with a snapshot or with literal values. Dialog answers are queued on the
// fixture before the action that asks for them, and the dialogs shown are recorded for checking
// afterwards.
class TestOpen : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and each data row, so a file
    // written for one row is not there for the next.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() { dir_.reset(); }

    void open_page();
    void dialog_options_and_cancel();
    void saved_session_opens_to_the_same_values();
    void integer_scores_are_saved_back_as_read();
    void empty_object_takes_the_defaults();
    void present_but_empty_test_date_stays_empty();
    void choice_groups_show_stored_values_data();
    void choice_groups_show_stored_values();
    void date_of_birth_message_in_front_of_half_filled_page_data();
    void date_of_birth_message_in_front_of_half_filled_page();
    void age_is_counted_to_today();
    void unread_members_of_any_kind_open();
    void items_tab_is_cleared_and_index_kept();
    void short_arrays_are_filled_up_with_no_answers_data();
    void short_arrays_are_filled_up_with_no_answers();
    void save_after_opening_writes_over_the_opened_file();
    void refused_files_change_nothing_data();
    void refused_files_change_nothing();
    void far_too_large_file_is_refused_without_reading_it();
    void opened_answers_are_scored_not_the_page_on_screen();
    void opening_another_form_over_answers_asks_nothing();

private:
    // Builds the name without creating anything, which is how tests get a save target or a path
    // where no file exists.
    QString path(const QString& name) const { return dir_->filePath(name); }
    QString file_with(const QString& name, const QByteArray& bytes) const {
        const QString target = path(name);
        write_bytes(target, bytes);
        return target;
    }
    static void open(AppFixture& f, const QString& file) { open_session(f, file); }
    // Null outside a running test: init creates the folder, and cleanup deletes it with its
    // contents.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestOpen::open_page() {
    AppFixture f;
    f.select_tab(Tab::open);
    auto* title = f.find<QLabel>("load_title");
    auto* button = f.find<QPushButton>("btn_browse_load");
    // The cast gives access to wrap_length. It yields null if the label is of another class, which
    // the check below reports before the pointer is used.
    auto* info = dynamic_cast<WrapLabel*>(f.app().lbl_loaded_info);
    QVERIFY(title && button && info);
    // Positions are valid after the layout has run, and layout requests are posted and not carried
    // out at once, so they are delivered here before anything is measured.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    QCOMPARE(title->text(), QString("Open Saved Session"));
    QCOMPARE(title->font(), f.app().font_title.font());
    QCOMPARE(button->text(), QString("Browse and Load..."));
    QCOMPARE(info->objectName(), QString("lbl_loaded_info"));
    QCOMPARE(info->text(), QString());
    QCOMPARE(info->font(), f.app().font_small.font());
    QCOMPARE(info->wrap_length(), 800);
    // The rows sit at the card's top left, in order.
    auto* card = f.find<QWidget>("load_card");
    // Maps to the card's coordinates, so the expected offsets do not depend on where the card lies
    // in the window.
    auto at = [card](const QWidget* w) { return w->mapTo(card, QPoint(0, 0)); };
    QVERIFY(at(title).y() < at(button).y() && at(button).y() < at(info).y());
    QCOMPARE(at(title).x(), 21);  // 20 pixels inside the 1-pixel border
    QCOMPARE(at(button).x(), 21);
    QCOMPARE(at(info).x(), 21);

    const QString file = file_with("a.ORV", "{}");
    // The path must be queued before the click, because the click asks for a file and loads it
    // before it returns. An empty object is enough to count as a session.
    f.dialogs().next_path(file);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(info->text(), "Loaded file:\n" + file);
}

void TestOpen::dialog_options_and_cancel() {
    AppFixture f;
    fill_session(f.app());
    f.select_tab(Tab::open);
    const SessionSnapshot before = snapshot(f.app());
    f.dialogs().next_cancel();
    discarding_changes(f, [&] { f.app().load_file_from_dialog(); });
    // One recorded call means that the file dialog was all that appeared: cancelling brings up no
    // message.
    QCOMPARE(f.dialogs().calls.size(), 1);
    const DialogCall& call = f.dialogs().calls.front();
    QCOMPARE(call.kind, QString("open_file"));
    QCOMPARE(call.title, QString("Open ORVEL session"));
    QCOMPARE(call.types.size(), 3);
    QCOMPARE(call.types[0].label + " " + call.types[0].pattern, QString("ORVEL files *.ORV"));
    QCOMPARE(call.types[1].label + " " + call.types[1].pattern, QString("JSON files *.json"));
    QCOMPARE(call.types[2].label + " " + call.types[2].pattern, QString("All files *.*"));
    QVERIFY(snapshot(f.app()) == before);
}

// Saves from one application and opens in a second one with a later date, so nothing can pass by
// having stayed in memory.
void TestOpen::saved_session_opens_to_the_same_values() {
    const QString file = path("Moreau.ORV");
    SessionSnapshot saved;
    {
        AppFixture f;
        fill_session(f.app());
        // An accented letter, a character outside the basic plane, a tab, a quote and a backslash:
        // these need correct UTF-8 or JSON escaping to come back unchanged.
        f.app().var_first_name.set(QString::fromUtf8("Ren\u00e9e \U0001F600\t\"x\\"));
        f.app().var_form.set("B");
        // A missing last answer and a score that is not set must also survive, and not turn into a
        // shorter array or a zero.
        f.app().responses_aided[17] = "";
        f.app().global_benefit.reset();
        f.dialogs().next_path(file);
        f.app().save_file_as();
        saved = snapshot(f.app());
    }
    AppFixture f(CivilDate{2027, 6, 1});
    f.select_tab(Tab::open);
    open(f, file);
    QVERIFY(f.dialogs().messages().isEmpty());
    SessionSnapshot opened = snapshot(f.app());
    // The age is not taken from the file but counted again, so a later today gives 77 where the
    // saved session had 76.
    QCOMPARE(opened.holders[4], QString("77"));  // the age, as of the new today
    QCOMPARE(opened.current_tab, Tab::patient);
    QCOMPARE(opened.current_file, std::optional<QString>(file));
    QCOMPARE(opened.loaded_info, "Loaded file:\n" + file);
    QCOMPARE(f.app().current_questions, FORM_B_QUESTIONS);

    // These four fields may rightly differ after opening and were checked above. Overwriting them
    // lets the comparison of the whole snapshot cover all the rest.
    opened.holders[4] = saved.holders[4];
    opened.current_file = saved.current_file;
    opened.loaded_info = saved.loaded_info;
    opened.current_tab = saved.current_tab;
    // Compared separately first, because a mismatch in a string list is reported with its position
    // and values, while the check below can say just true or false.
    QCOMPARE(opened.holders, saved.holders);
    QVERIFY(opened == saved);
    QCOMPARE(f.checked_radios(),
             QStringList({"gender_female", "form_B", "layout_paged", "type_both"}));
}

void TestOpen::integer_scores_are_saved_back_as_read() {
    AppFixture f;
    open(f, session_fixture("integer_scores.ORV"));
    QVERIFY(f.dialogs().messages().isEmpty());
    // A score stored as an integer keeps that kind when read. Turning it into a real number would
    // change how it is written and break the byte comparison below.
    QVERIFY(f.app().global_unaided->is_integer());
    QCOMPARE(f.app().var_age.get(), QString("66"));  // born 7/8/1960, today 12/20/2026

    const QString target = path("Chen.ORV");
    f.dialogs().next_path(target);
    f.app().save_file_as();
    QCOMPARE(f.dialogs().calls.last().title, QString("Saved"));
    QByteArray expected = golden_session("integer_scores_saved.ORV");
    // The golden file holds the age as first stored, while saving writes the age counted to the
    // fixture's today, so that one member is adjusted before comparing.
    expected.replace("\"age\": \"63\"", "\"age\": \"66\"");
    QCOMPARE(read_bytes(target), expected);
}

void TestOpen::empty_object_takes_the_defaults() {
    AppFixture f;
    // Values are filled in first, so the empty ones found below come from opening the file and not
    // from a fresh application.
    fill_session(f.app());
    open(f, file_with("empty.ORV", "{}"));
    QVERIFY(f.dialogs().messages().isEmpty());
    OrvelApp& app = f.app();
    // The test date is the one text value with a default other than empty: a missing key gives
    // today's date.
    QCOMPARE(holders(app), QStringList({"", "", "12/20/2026", "", "", "", "", "", "", ""}));
    QCOMPARE(f.checked_radios(), QStringList());
    // With no form in the file the questions are those of form B, although the application starts
    // with form A and the session filled in before also had form A.
    QCOMPARE(app.current_questions, FORM_B_QUESTIONS);
    QCOMPARE(app.responses_unaided, Answers(18, ""));
    QCOMPARE(app.responses_aided, Answers(18, ""));
    QVERIFY(!app.global_unaided && !app.global_aided && !app.global_benefit);

    // With no choices the Items tab stays empty.
    f.select_tab(Tab::items);
    QVERIFY(app.tab_items->findChildren<QWidget*>().isEmpty());
}

// A key that is present with an empty text differs from a missing key: the empty date is kept and
// not replaced by today's.
void TestOpen::present_but_empty_test_date_stays_empty() {
    AppFixture f;
    open(f, file_with("s.ORV", R"({"patient": {"test_date": "", "last_name": "Ng"}})"));
    QCOMPARE(f.app().var_date_today.get(), QString());
    QCOMPARE(f.app().var_last_name.get(), QString("Ng"));
}

void TestOpen::choice_groups_show_stored_values_data() {
    QTest::addColumn<QStringList>("codes");  // gender, form, layout, test type
    QTest::addColumn<QStringList>("checked");
    QTest::newRow("every group chosen")
        << QStringList{"male", "B", "all", "unaided"}
        << QStringList{"gender_male", "form_B", "layout_all", "type_unaided"};
    // Codes are matched exactly, including case, so Male, b and Both select nothing. An unknown
    // code is no reason to refuse the file.
    QTest::newRow("codes no button has") << QStringList{"Male", "b", "", "Both"} << QStringList{};
    QTest::newRow("some chosen") << QStringList{"", "A", "paged", "x"}
                                 << QStringList{"form_A", "layout_paged"};
}

void TestOpen::choice_groups_show_stored_values() {
    QFETCH(QStringList, codes);
    QFETCH(QStringList, checked);
    AppFixture f;
    // A group whose stored code fits no button must lose its old selection, which could not be
    // seen if the buttons were unchecked beforehand.
    fill_session(f.app());  // other buttons selected before
    const QString text = QString(R"({"patient": {"gender": "%1"},
        "config": {"form": "%2", "layout": "%3", "test_type": "%4"}})")
                             .arg(codes[0], codes[1], codes[2], codes[3]);
    open(f, file_with("s.ORV", text.toUtf8()));
    QCOMPARE(f.checked_radios(), checked);
    // The values stay as stored, whether a button shows them or not.
    const QStringList held = holders(f.app());
    // Positions 5, 7, 8 and 9 are gender, form, layout and test type, in the order of the codes
    // column.
    QCOMPARE(QStringList({held[5], held[7], held[8], held[9]}), codes);
}

// The first date has the right pattern but is not in the calendar. The second is one day after the
// fixture's today, 12/20/2026, the smallest step that counts as being in the future.
void TestOpen::date_of_birth_message_in_front_of_half_filled_page_data() {
    QTest::addColumn<QString>("dob");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such date") << "02/30/1960"
                                  << "Please enter date of birth as MM/DD/YYYY.";
    QTest::newRow("after today") << "12/21/2026"
                                 << "Date of birth cannot be after today's date.";
}

void TestOpen::date_of_birth_message_in_front_of_half_filled_page() {
    QFETCH(QString, dob);
    QFETCH(QString, message);
    AppFixture f;
    fill_session(f.app());
    f.select_tab(Tab::open);
    QStringList while_shown;
    // Runs while a dialog is up, which is the one chance to see the half-applied state; by the
    // time open returns, the rest has been applied. The message count below shows that no second
    // dialog overwrote the copy.
    f.dialogs().while_open = [&](const DialogCall&) { while_shown = holders(f.app()); };
    const QString file =
        file_with("s.ORV", QString(R"({"patient": {"first_name": "Li", "last_name": "Chen",
            "test_date": "05/06/2024", "dob": "%1", "age": "63", "gender": "male"},
            "config": {"form": "B", "layout": "all", "test_type": "unaided"}})")
                               .arg(dob)
                               .toUtf8());
    open(f, file);

    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].kind, QString("error"));
    QCOMPARE(messages[0].title, QString("Invalid date"));
    QCOMPARE(messages[0].text, message);
    // Names, test date and date of birth are in; gender and choices not yet.
    QCOMPARE(while_shown, QStringList({"Li", "Chen", "05/06/2024", dob, "76", "female", "Dr. Osei",
                                       "A", "paged", "both"}));
    // Then both are emptied and the rest of the session opens.
    QCOMPARE(holders(f.app()),
             QStringList({"Li", "Chen", "05/06/2024", "", "", "male", "", "B", "all", "unaided"}));
    // A bad date of birth does not refuse the file. It becomes the current file and the Patient
    // tab comes to the front, as after any successful opening.
    QCOMPARE(f.app().current_file, std::optional<QString>(file));
    QCOMPARE(f.app().notebook->currentIndex(), tab_index(Tab::patient));
}

void TestOpen::age_is_counted_to_today() {
    AppFixture f;  // today 12/20/2026
    open(f, file_with("s.ORV", R"({"patient": {"dob": "12/21/1950", "age": "5"}})"));
    QVERIFY(f.dialogs().messages().isEmpty());
    QCOMPARE(f.app().var_dob.get(), QString("12/21/1950"));
    // From 1950 to 2026 is 76 years, less one because the birthday has not been reached. The 5
    // stored in the file plays no part.
    QCOMPARE(f.app().var_age.get(), QString("75"));  // the birthday is tomorrow
    // A date of birth of blanks counts as not given: it is kept as it stands, brings no message
    // and leaves the age empty.
    open(f, file_with("t.ORV", R"({"patient": {"dob": "  ", "age": "5"}})"));
    QCOMPARE(f.app().var_dob.get(), QString("  "));
    QCOMPARE(f.app().var_age.get(), QString());
}

// The names of the program and its publisher and the stored age are never read
// back: of any kind, they do not refuse a file, and saving writes its own.
void TestOpen::unread_members_of_any_kind_open() {
    AppFixture f;
    const QString file =
        file_with("s.ORV", R"({"app_name": 3, "publisher": [null], "patient": {"age": {"years": 42},
            "dob": "12/21/1950", "last_name": "Ng"}})");
    open(f, file);
    QVERIFY(f.dialogs().messages().isEmpty());
    QCOMPARE(f.app().var_last_name.get(), QString("Ng"));
    QCOMPARE(f.app().var_age.get(), QString("75"));
    // Saves to the file just opened, so reading that file again shows what replaced the three odd
    // members.
    f.app().save_file_quick();
    const QByteArray saved = read_bytes(file);
    QVERIFY(saved.contains("\"app_name\": \"ORVEL Questionnaire\","));
    QVERIFY(saved.contains("\"publisher\": \"Vantelle\","));
    QVERIFY(saved.contains("\"age\": \"75\","));
}

void TestOpen::items_tab_is_cleared_and_index_kept() {
    AppFixture f;
    OrvelApp& app = f.app();
    app.current_q_index = 6;
    // The mode and index are set by hand, with no real page behind them, to see that opening
    // leaves both alone while it clears the tab.
    app.mode = Layout::all;
    auto* page = new QWidget(app.tab_items);  // whatever page was built last
    // QPointer turns null when its object is destroyed, so the check below proves that the page
    // was deleted and not just hidden or moved to another parent.
    QPointer<QWidget> watched(page);
    open(f, session_fixture("integer_scores.ORV"));
    QVERIFY(watched.isNull());
    QVERIFY(app.tab_items->findChildren<QWidget*>().isEmpty());
    QCOMPARE(app.current_q_index, 6);
    QCOMPARE(app.mode, std::optional(Layout::all));
}

void TestOpen::short_arrays_are_filled_up_with_no_answers_data() {
    QTest::addColumn<QByteArray>("unaided");
    QTest::addColumn<QByteArray>("aided");
    QTest::addColumn<Answers>("unaided_opened");  // the first entries; the rest are ""
    QTest::addColumn<Answers>("aided_opened");
    // Neither the lower-case b nor ZZ is corrected or dropped: entries are kept as text, exactly
    // as stored.
    QTest::newRow("unaided short")
        << QByteArray(R"(["A", "b", "ZZ"])") << QByteArray(R"(["G", "G", "G", "G"])")
        << Answers{"A", "b", "ZZ"} << Answers{"G", "G", "G", "G"};
    QTest::newRow("aided empty") << QByteArray(R"(["A"])") << QByteArray("[]") << Answers{"A"}
                                 << Answers{};
    QTest::newRow("both empty") << QByteArray("[]") << QByteArray("[]") << Answers{} << Answers{};
}

// A short array opens with the entries it lacks read as no answer: the next visit
// to the Items tab keeps every answer, and Save writes one entry per item.
void TestOpen::short_arrays_are_filled_up_with_no_answers() {
    QFETCH(QByteArray, unaided);
    QFETCH(QByteArray, aided);
    QFETCH(Answers, unaided_opened);
    QFETCH(Answers, aided_opened);
    // Builds the expected array: the entries given, then empty ones up to 18. For example, a
    // single A becomes A followed by seventeen empty answers.
    auto filled = [](Answers answers) {
        answers.resize(18, "");
        return answers;
    };
    AppFixture f;
    // The last item. With one stored entry, showing item 18 would reach past the end of the array
    // if it had not been filled up.
    f.app().current_q_index = 17;
    const QString file =
        file_with("short.ORV", R"({"config": {"form": "A", "layout": "paged", "test_type": "both"},
            "responses_unaided": )" +
                                   unaided + R"(, "responses_aided": )" + aided +
                                   R"(, "scores": {"global_unaided": 99}})");
    open(f, file);
    QVERIFY(f.dialogs().messages().isEmpty());
    QCOMPARE(f.app().responses_unaided, filled(unaided_opened));
    QCOMPARE(f.app().responses_aided, filled(aided_opened));

    // Building the page is the step that could lose or shift answers, so both arrays are compared
    // again after it.
    f.select_tab(Tab::items);
    QVERIFY(f.app().q_label);
    QCOMPARE(f.app().responses_unaided, filled(unaided_opened));
    QCOMPARE(f.app().responses_aided, filled(aided_opened));

    f.app().save_file_quick();
    const SessionRead saved = read_session(file);
    // The reason is printed when the file cannot be read back. Without this check the accesses
    // through record below would have nothing to refer to.
    QVERIFY2(saved.record, saved.reason.c_str());
    QCOMPARE(saved.record->responses_unaided, std::optional(filled(unaided_opened)));
    QCOMPARE(saved.record->responses_aided, std::optional(filled(aided_opened)));
    // The stored 99 comes through opening, the visit to Items and saving unchanged and still as an
    // integer; none of these steps works it out anew from the answers.
    QCOMPARE(saved.record->scores.global_unaided, StoredScore(ScoreValue::integer(99)));
}

void TestOpen::save_after_opening_writes_over_the_opened_file() {
    AppFixture f;
    // Works on a copy in the temporary folder, because saving overwrites the opened file and the
    // fixture must stay as it is for other tests.
    const QString file = file_with("Chen.ORV", read_bytes(session_fixture("integer_scores.ORV")));
    open(f, file);
    f.dialogs().clear();
    f.app().var_clinician.set("Dr. Lind");
    f.app().save_file_quick();
    // The single call is the message that the file was saved, so no file name was asked for.
    QCOMPARE(f.dialogs().calls.size(), 1);
    QCOMPARE(f.dialogs().calls[0].title, QString("Saved"));
    QVERIFY(read_bytes(file).contains("\"clinician\": \"Dr. Lind\""));

    // Save As asks for a name even though the session already has a file, and it proposes the name
    // without the extension.
    f.dialogs().next_cancel();
    f.app().save_file_as();
    QCOMPARE(f.dialogs().calls.last().kind, QString("save_file"));
    QCOMPARE(f.dialogs().calls.last().text, QString("Chen"));
}

void TestOpen::refused_files_change_nothing_data() {
    // The name column also selects the kind of target: empty for a missing file, a dot for a
    // folder, a bar for a named pipe, and a leading slash for an existing path used as it is. The
    // bytes are written just for ordinary names.
    QTest::addColumn<QByteArray>("bytes");  // empty name below: no file at all
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // A session that opens, taken as the base of several rows, so that the one change made to it
    // is what gets the file refused.
    const QByteArray good = read_bytes(session_fixture("full_both.ORV"));
    QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + good << "bom.ORV"
                                     << "byte-order mark";
    QByteArray latin1 = good;
    // The literal is split because a hex escape takes in all hex digits that follow, and the a
    // after it is one. The byte E9 announces further bytes in UTF-8, and a plain letter cannot be
    // one of them.
    latin1.replace("Moreau",
                   "Mor\xE9"
                   "au");
    QTest::newRow("not UTF-8") << latin1 << "latin1.ORV"
                               << "The file is not UTF-8 text";
    QTest::newRow("cut short") << good.left(good.size() / 2) << "cut.ORV"
                               << "ends before its JSON text is complete";
    // The f could begin the word false, so the first character passes and the error lies at the
    // second.
    QTest::newRow("not JSON") << QByteArray("first_name=Ana\n") << "ini.ORV"
                              << "not valid JSON text (the error is at line 1, column 2)";
    QTest::newRow("empty") << QByteArray() << "empty.ORV"
                           << "The file is empty";
    QByteArray misfit = good;
    // The number becomes a text that looks like a number. It is still refused: scores are not
    // converted from text.
    misfit.replace("\"global_aided\": 32.55555555555556", "\"global_aided\": \"32.6\"");
    QTest::newRow("score as text") << misfit << "misfit.ORV"
                                   << "\"global_aided\" in \"scores\" is text";
    QTest::newRow("top level list") << QByteArray("[{}]") << "list.ORV"
                                    << "its top level is a list";
    // Half a million levels inside a member overflowed the stack of every build.
    QTest::newRow("nested far too deep")
        << "{\"zzz\": " + QByteArray(500000, '[') + QByteArray(500000, ']') + "," + good.mid(1)
        << "deep.ORV"
        << "its lists and objects are nested more than 64 levels deep";
    // The length is given because a plain C string would end at the zero byte and drop the rest. A
    // reader that stops at the zero would take this file for a whole session.
    QTest::newRow("zero byte after the session")
        << good + QByteArray("\0 this is not JSON {{{", 22) << "zero.ORV"
        << "The file is not valid JSON text";
    // No item stands for the answers past the form's 18.
    const QByteArray nineteen = "[" + QByteArrayList(19, "\"A\"").join(", ") + "]";
    QTest::newRow("unaided answers past the form")
        << R"({"responses_unaided": )" + nineteen + "}"
        << "long_unaided.ORV"
        << "\"responses_unaided\" holds 19 answers, where a session has at most 18";
    // The unaided array is present and valid here, so the refusal must come from checking the
    // aided array on its own.
    QTest::newRow("aided answers past the form")
        << R"({"responses_unaided": [], "responses_aided": )" + nineteen + "}"
        << "long_aided.ORV"
        << "\"responses_aided\" holds 19 answers, where a session has at most 18";
    QTest::newRow("no such file") << QByteArray() << ""
                                  << "No such file or directory";
    QTest::newRow("a folder") << QByteArray() << "."
                              << "This is a folder, not a file.";
    // A named pipe with no writer: opening it must not wait for one.
    QTest::newRow("a named pipe") << QByteArray() << "|"
                                  << "This is a named pipe, not an ordinary file";
    QTest::newRow("a device") << QByteArray() << "/dev/null"
                              << "This is a device, not an ordinary file";
}

void TestOpen::refused_files_change_nothing() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    AppFixture f;
    // A session opened earlier and then worked on.
    open(f, session_fixture("integer_scores.ORV"));
    // Makes the state differ from the opened file. A refused opening must keep this later work,
    // and the earlier file as the current one.
    fill_session(f.app());
    f.select_tab(Tab::open);
    f.dialogs().clear();
    const SessionSnapshot before = snapshot(f.app());

    QString file;
    if (name.isEmpty()) {
        file = path("missing.ORV");
    } else if (name == ".") {
        file = dir_->path();
    } else if (name == "|") {
        file = path("x.ORV");
        // The call returns 0 on success; checking it keeps a failed set-up from being taken for a
        // missing file.
        QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (name.startsWith('/')) {
        file = name;
    } else {
        file = file_with(name, bytes);
    }
    open(f, file);
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].kind, QString("error"));
    QCOMPARE(messages[0].title, QString("Error"));
    QVERIFY2(messages[0].text.startsWith("Could not open file:\n"), qPrintable(messages[0].text));
    QVERIFY2(messages[0].text.contains(reason), qPrintable(messages[0].text));
    // The fixed first line takes 21 characters including its line break, so more than 25 means
    // that some reason follows it.
    QVERIFY2(messages[0].text.size() > 25, qPrintable(messages[0].text));
    QVERIFY(snapshot(f.app()) == before);
}

void TestOpen::far_too_large_file_is_refused_without_reading_it() {
    AppFixture f;
    fill_session(f.app());
    const SessionSnapshot before = snapshot(f.app());
    // A sparse file of 3 GiB: reading it whole would take seconds and all that memory.
    const QString file = path("video.ORV");
    {
        QFile big(file);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // The first factor is 64 bits wide because 3 * 1024 * 1024 * 1024 is 3221225472, more than
        // a 32-bit int can hold. The block closes the file before it is opened as a session.
        QVERIFY(big.resize(qint64(3) * 1024 * 1024 * 1024));
    }
    open(f, file);
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].text, QString("Could not open file:\nThe file is 3.0 GB, far larger "
                                       "than any ORVEL session (a session file takes a few "
                                       "kilobytes): it is not a session file. Please choose the "
                                       "session's .ORV file."));
    QVERIFY(snapshot(f.app()) == before);
}

// The two tests defined below this line are run as well: they are declared as slots in the class,
// and it does not matter where their bodies stand.
QTEST_MAIN(TestOpen)
#include "test_open.moc"

// Opening a session while an all-items page is built, then going straight to the
// Results tab, scores the opened answers: the page on screen is gone with its own.
void TestOpen::opened_answers_are_scored_not_the_page_on_screen() {
    AppFixture f;
    fill_session(f.app());
    f.app().var_form.set("A");
    f.app().var_test_type.set("unaided");
    // Eighteen D answers on form A score 50.0, a result that shows which answers were used.
    f.app().responses_unaided = Answers(18, "D");
    const QString file = path("opened.ORV");
    f.dialogs().next_path(file);
    f.app().save_file_as();

    // Changed after saving, so the page built next belongs to the session in memory and not to the
    // file.
    f.app().var_layout.set("all");
    f.select_tab(Tab::items);
    // Leaving the page would normally carry these A values into the answers. If opening left the
    // page in place, going to Results would overwrite the opened D answers with them.
    for (auto& holder : f.app().all_unaided_vars) holder->set("A");  // not copied yet
    open(f, file);
    // The mode still says all although the page is gone, so the visit to Results cannot take the
    // mode alone as a sign that there are page values to collect.
    QCOMPARE(f.app().mode, std::optional(Layout::all));
    f.select_tab(Tab::results);
    QCOMPARE(f.app().responses_unaided, Answers(18, "D"));
    QCOMPARE(f.app().global_unaided, StoredScore(ScoreValue::real(50.0)));
}

// The form of an opened session is the one its answers were given with: opening
// it over answers of the other form asks nothing.
void TestOpen::opening_another_form_over_answers_asks_nothing() {
    AppFixture f;
    f.choose("A", "paged", "both");
    // The answers are given under form A, so the file's form B differs from the form they belong
    // to, the situation this test is about.
    f.app().responses_unaided = Answers(18, "C");
    write_bytes(path("b.ORV"), R"({"config": {"form": "B"}, "responses_unaided": ["D"]})");
    open(f, path("b.ORV"));
    QVERIFY(f.dialogs().messages().isEmpty());
    QCOMPARE(f.app().var_form.get(), QString("B"));
    // The layout and test type chosen before are cleared too, because the file has no keys for
    // them.
    QCOMPARE(f.checked_radios(), QStringList{"form_B"});
    QVERIFY(f.app().current_questions == FORM_B_QUESTIONS);
}
