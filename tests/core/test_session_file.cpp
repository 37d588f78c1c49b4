// The session file's text to the byte, and reading it back with its refusals.
#include <QFile>
#include <QtTest>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/questionnaire/constants.h"
#include "core/session/session_file.h"

using namespace orvel;

// Checks that session_text writes a SessionRecord to an exact ASCII layout and that
// read_session_text turns text back into an equal record or refuses it with a reason. Records
// built by the helpers below are written, compared with golden files or single member lines, then
// read back; hand-written JSON covers what the writer would not produce. A test whose name has a
// _data twin runs once per row of that twin, and the tests share no state. The metatype
// declarations let QTest columns carry these two types, and they must stand outside any namespace.
Q_DECLARE_METATYPE(orvel::StoredScore)
Q_DECLARE_METATYPE(std::string)

namespace {

using Strings = std::vector<std::string>;

// A golden file of tests/data/sessions, with this platform's line ends.
std::string golden(const char* name) {
    // QFINDTESTDATA looks for the file relative to the test's source and build directories, so the
    // test does not depend on the working directory.
    const QString path = QFINDTESTDATA(QString("../data/sessions/") + name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("golden file %s is missing", name);
    std::string text = file.readAll().toStdString();
    // The comparison is byte for byte, so each '\n' of the file becomes SESSION_LINE_END first.
    // This relies on the golden files being stored with bare '\n'; a stored "\r\n" would come out
    // with a doubled '\r' where the platform writes "\r\n".
    if (SESSION_LINE_END != "\n") {
        std::string converted;
        for (char c : text) {
            if (c == '\n') {
                converted += SESSION_LINE_END;
            } else {
                converted += c;
            }
        }
        text = converted;
    }
    return text;
}

// Returns the bytes as stored, with no conversion of line ends as in golden(), because the
// fixture's own CRLF is part of what the reader has to accept.
std::string raw_fixture(const char* name) {
    QFile file(QFINDTESTDATA(QString("../data/sessions/") + name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("fixture %s is missing", name);
    return file.readAll().toStdString();
}

// Starting point for most records here: 18 empty answers in each list, a fixed test date so that
// the text does not change from day to day, and no scores, which are written as null. Changing a
// value here changes fresh.ORV, the line count in platform_line_ends and the line number expected
// for the zero byte after a session.
SessionRecord base_record() {
    SessionRecord r;
    r.app_name = std::string(APP_NAME);
    r.publisher = std::string(APP_PUBLISHER);
    r.patient.test_date = "12/20/2026";
    r.responses_unaided = Strings(18, "");
    r.responses_aided = Strings(18, "");
    return r;
}

// Makes one single-letter string per character, so "BCA" gives {"B", "C", "A"}. The text must have
// 18 letters to fill a form; nothing here checks that.
Strings letters(const char* text) {
    Strings out;
    for (const char* c = text; *c != '\0'; ++c) out.emplace_back(1, *c);
    return out;
}

// A record with all its parts filled. The third score is the first minus the second,
// 78.72222222222223 - 32.55555555555556 = 46.16666666666667, given as a literal because
// session_text is handed the scores and not the sums behind them.
SessionRecord full_both_record() {
    SessionRecord r = base_record();
    r.patient = {"Ana", "Moreau", "12/20/2026", "03/04/1950", "76", "female", "Dr. Osei"};
    r.config = {"A", "paged", "both"};
    r.responses_unaided = letters("BCABDCFBGACBEDFGAC");
    r.responses_aided = letters("DEEFDGEFCDEFBEFCDE");
    r.scores = {ScoreValue::real(78.72222222222223), ScoreValue::real(32.55555555555556),
                ScoreValue::real(46.16666666666667)};
    return r;
}

// Puts the characters that need care into the name fields: quote, backslash, tab and other
// controls, U+007F, two- and three-byte letters, and one character above U+FFFF. The slash in the
// last name is there to show that it stays unescaped.
SessionRecord escaped_names_record() {
    SessionRecord r = base_record();
    r.patient.first_name = "Ren\u00e9e\t\"Jo\"";
    r.patient.last_name = "O\\Brien/Sm\u00e9th \U0001F600";
    r.patient.dob = "1/2/1950";
    r.patient.age = "76";
    r.patient.gender = "other";
    r.patient.clinician = "Dr.\x7f\x01\b\f\r\n\u2019s \u4e2d";
    r.config = {"B", "all", "unaided"};
    return r;
}

// The text of one member line of `text`, without its indent and comma.
std::string member_line(const std::string& text, const std::string& key) {
    // The search takes the first place where the quoted key is followed by a colon and a blank, so
    // it suits keys that occur once in the text. A key that is not found gives an empty string,
    // which no written value equals, since even empty text is written as two quotes.
    const std::string start = "\"" + key + "\": ";
    const std::size_t at = text.find(start);
    if (at == std::string::npos) return {};
    // A line break inside a value is written as an escape, so the first real line end after the
    // key closes the member.
    const std::size_t end = text.find(SESSION_LINE_END, at);
    std::string line = text.substr(at + start.size(), end - at - start.size());
    // The last member of an object has no comma, so the comma is dropped where present. A comma
    // inside a text value is not at risk, because the closing quote follows it.
    if (!line.empty() && line.back() == ',') line.pop_back();
    return line;
}

// Lists nested `depth` deep: [[[...]]].
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Gives the reader's reason, or "(accepted)" when there is a record, so that a wrongly accepted
// input shows up as a readable mismatch in the test output.
std::string refusal(std::string_view bytes) {
    const SessionRead read = read_session_text(bytes);
    if (read.record) return "(accepted)";
    return read.reason;
}

}  // namespace

// Qt Test finds the private slots through the meta-object and runs them in the order declared. A
// slot ending in _data is not run as a test; it fills the table for the slot of the same name
// without that ending, so the two must be renamed together.
class TestSessionFile : public QObject {
    Q_OBJECT

private slots:
    void golden_texts_data();
    void golden_texts();
    void file_from_elsewhere_is_written_back_with_its_integers();
    void strings_data();
    void strings();
    void numbers_data();
    void numbers();
    void layout_of_empty_and_odd_arrays();
    void platform_line_ends();
    void round_trip_data();
    void round_trip();
    void missing_keys_stay_missing();
    void unknown_members_are_not_checked();
    void unread_members_are_not_checked_data();
    void unread_members_are_not_checked();
    void later_members_replace_earlier_ones();
    void refusals_data();
    void refusals();
    void size_limit();
};

void TestSessionFile::golden_texts_data() {
    QTest::addColumn<QString>("file");
    // An index into the records array of golden_texts(), so the rows here and the entries there
    // must keep the same order.
    QTest::addColumn<int>("which");
    QTest::newRow("fresh session") << "fresh.ORV" << 0;
    QTest::newRow("full both session") << "full_both.ORV" << 1;
    QTest::newRow("names that need escapes") << "escaped_names.ORV" << 2;
}

void TestSessionFile::golden_texts() {
    QFETCH(QString, file);
    QFETCH(int, which);
    const SessionRecord records[] = {base_record(), full_both_record(), escaped_names_record()};
    const std::string text = session_text(records[which]);
    // Both sides go through QString so that a mismatch is printed as text.
    QCOMPARE(QString::fromStdString(text), QString::fromStdString(golden(qPrintable(file))));
    // The text ends at the closing brace, with no line end after it.
    QCOMPARE(text.back(), '}');
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and would
    // pass the comparison.
    for (const char c : text) QVERIFY(static_cast<unsigned char>(c) < 0x80);
}

void TestSessionFile::file_from_elsewhere_is_written_back_with_its_integers() {
    // Compact, with CRLF line ends and integer scores, as another writer may leave it.
    const SessionRead read = read_session_text(raw_fixture("integer_scores.ORV"));
    // The check comes before the record is dereferenced; QVERIFY2 leaves the test function on
    // failure and prints the reader's reason.
    QVERIFY2(read.record, read.reason.c_str());
    // The kind of number has to survive reading: a score stored as 60 must be saved again as 60,
    // not as 60.0.
    QVERIFY(read.record->scores.global_unaided->is_integer());
    QCOMPARE(QString::fromStdString(session_text(*read.record)),
             QString::fromStdString(golden("integer_scores_saved.ORV")));

    // Integers past the signed 64-bit range stay integers too.
    const SessionRead large = read_session_text(
        R"({"scores": {"global_unaided": 18446744073709551615, "global_aided": -9223372036854775808}})");
    // The two values are the ends of the 64-bit ranges, 2^64 - 1 unsigned and -2^63 signed. A
    // double has 53 bits of precision, so passing them through one could not preserve integers of
    // this size in general.
    QVERIFY2(large.record, large.reason.c_str());
    const std::string text = session_text(*large.record);
    QCOMPARE(QString::fromStdString(member_line(text, "global_unaided")),
             QString("18446744073709551615"));
    QCOMPARE(QString::fromStdString(member_line(text, "global_aided")),
             QString("-9223372036854775808"));
}

void TestSessionFile::strings_data() {
    QTest::addColumn<std::string>("value");
    QTest::addColumn<std::string>("written");
    QTest::newRow("plain ASCII") << std::string("de la Cruz") << std::string("\"de la Cruz\"");
    QTest::newRow("quote and backslash") << std::string("a\"b\\c") << std::string(R"("a\"b\\c")");
    QTest::newRow("the five short escapes")
        << std::string("\n\r\t\b\f") << std::string(R"("\n\r\t\b\f")");
    // The explicit length fixes how many bytes are taken. For the NUL row below it is essential,
    // since the constructor without a length would stop at the zero byte and leave just "a".
    QTest::newRow("other controls")
        << std::string("\x01\x1f", 2) << std::string(R"("\u0001\u001f")");
    QTest::newRow("NUL") << std::string("a\0b", 3) << std::string(R"("a\u0000b")");
    QTest::newRow("U+007F") << std::string("\x7f") << std::string(R"("\u007f")");
    QTest::newRow("e acute, lowercase hex")
        << std::string("\u00e9\u00c9") << std::string(R"("\u00e9\u00c9")");
    QTest::newRow("BMP above U+0800")
        << std::string("\u2019\uffff") << std::string(R"("\u2019\uffff")");
    // For U+1F600, subtracting 0x10000 leaves 0xF600; its upper ten bits are 0x3D and its lower
    // ten 0x200, which gives d83d and de00. U+10FFFF is the last code point and gives the last
    // pair, dbff and dfff.
    QTest::newRow("above U+FFFF as a surrogate pair")
        << std::string("\U0001F600\U0010FFFF") << std::string(R"("\ud83d\ude00\udbff\udfff")");
    QTest::newRow("slash unescaped") << std::string("a/b") << std::string("\"a/b\"");
    // A byte that is not valid UTF-8 is written as the replacement character U+FFFD, so the writer
    // still produces a readable file instead of failing.
    QTest::newRow("ill-formed byte") << std::string("a\xff") << std::string(R"("a\ufffd")");
}

void TestSessionFile::strings() {
    QFETCH(std::string, value);
    QFETCH(std::string, written);
    SessionRecord record = base_record();
    // The clinician field stands in for any text member; the value is compared in its written
    // form, quotes included.
    record.patient.clinician = value;
    const std::string text = session_text(record);
    QCOMPARE(QString::fromStdString(member_line(text, "clinician")),
             QString::fromStdString(written));
}

void TestSessionFile::numbers_data() {
    QTest::addColumn<StoredScore>("score");
    QTest::addColumn<QString>("written");
    QTest::newRow("absent") << StoredScore{} << "null";
    // The ".0" is what marks the number as a real, so that reading it back does not turn it into
    // an integer.
    QTest::newRow("whole real") << StoredScore{ScoreValue::real(50.0)} << "50.0";
    QTest::newRow("mean of 18 items")
        << StoredScore{ScoreValue::real(60.0 + 5.0 / 18.0)} << "60.27777777777778";
    QTest::newRow("negative benefit") << StoredScore{ScoreValue::real(-3.5)} << "-3.5";
    // The shortest digits that read back to the same double are expected. The sum 0.1 + 0.2 is not
    // the double nearest to 0.3, so it needs all 17 digits.
    QTest::newRow("shortest of a sum")
        << StoredScore{ScoreValue::real(0.1 + 0.2)} << "0.30000000000000004";
    QTest::newRow("integer stays integer") << StoredScore{ScoreValue::integer(60)} << "60";
    QTest::newRow("negative integer") << StoredScore{ScoreValue::integer(-98)} << "-98";
    // This is 2^63, one more than the largest signed 64-bit value, so it needs the unsigned form.
    QTest::newRow("integer past the signed range")
        << StoredScore{ScoreValue::unsigned_integer(9223372036854775808u)} << "9223372036854775808";
    QTest::newRow("largest unsigned integer")
        << StoredScore{ScoreValue::unsigned_integer(18446744073709551615u)}
        << "18446744073709551615";
}

void TestSessionFile::numbers() {
    QFETCH(StoredScore, score);
    QFETCH(QString, written);
    SessionRecord record = base_record();
    record.scores.global_aided = score;
    const std::string text = session_text(record);
    QCOMPARE(QString::fromStdString(member_line(text, "global_aided")), written);
    const SessionRead read = read_session_text(text);
    QVERIFY(read.record);
    // Reading back must give the same score and not just a close one; an absent score goes out as
    // null and comes back absent.
    QCOMPARE(read.record->scores.global_aided, score);
}

void TestSessionFile::layout_of_empty_and_odd_arrays() {
    SessionRecord record = base_record();
    // An empty list stays on one line as [], while a list with entries puts each on its own line.
    // The writer takes lists of any length here and does not hold them to the 18 answers of a
    // form.
    record.responses_unaided = Strings{};
    record.responses_aided = Strings{"A", "x"};
    const std::string text = session_text(record);
    QVERIFY(text.find("\n  \"responses_unaided\": [],\n") != std::string::npos);
    QVERIFY(text.find("\n  \"responses_aided\": [\n    \"A\",\n    \"x\"\n  ],\n") !=
            std::string::npos);
}

void TestSessionFile::platform_line_ends() {
    const std::string unix_text = session_text(base_record(), "\n");
    const std::string windows_text = session_text(base_record(), "\r\n");
    const auto lines = std::count(unix_text.begin(), unix_text.end(), '\n');
    // The 63 lines are 2 for the outer braces, 2 for the program's name and publisher, 9 for
    // patient, 5 for config, 20 for each answer list and 5 for scores.
    QCOMPARE(lines, 62);  // 63 lines, the last without a line end
    QCOMPARE(std::count(windows_text.begin(), windows_text.end(), '\r'), lines);
    QCOMPARE(std::count(windows_text.begin(), windows_text.end(), '\n'), lines);
    // Position 1 means that the line end follows the opening brace directly.
    QVERIFY(windows_text.find("\r\n  \"app_name\"") == 1);
    QVERIFY(windows_text.ends_with("null\r\n  }\r\n}"));
}

void TestSessionFile::round_trip_data() {
    QTest::addColumn<int>("which");
    QTest::newRow("fresh") << 0;
    QTest::newRow("full both") << 1;
    QTest::newRow("escapes") << 2;
    QTest::newRow("integers and arrays of other lengths") << 3;
}

void TestSessionFile::round_trip() {
    QFETCH(int, which);
    // Answers that are not single capital letters, lists of 3 and 17 entries, and a negative zero
    // must all survive, since the reader checks that answers are text and not more than 18, not
    // which letters they are.
    SessionRecord odd = base_record();
    odd.responses_unaided = Strings{"A", "b", "ZZ"};
    odd.responses_aided = Strings(17, "G");
    odd.scores = {ScoreValue::integer(99), ScoreValue::real(-0.0), ScoreValue::integer(-1)};
    const SessionRecord records[] = {base_record(), full_both_record(), escaped_names_record(),
                                     odd};
    const SessionRecord& record = records[which];
    const SessionRead read = read_session_text(session_text(record));
    QVERIFY2(read.record, read.reason.c_str());
    QVERIFY(*read.record == record);
    // Writing the record again must give the same text. This can show differences that an equality
    // of doubles does not, such as -0.0 against 0.0.
    QCOMPARE(session_text(*read.record), session_text(record));
}

void TestSessionFile::missing_keys_stay_missing() {
    const SessionRead empty = read_session_text("{}");
    QVERIFY(empty.record);
    // The optional members keep the difference between a key that is missing and one that is
    // empty. The first name is a plain string, so for it a missing key simply reads as empty text.
    QVERIFY(!empty.record->patient.test_date);
    QVERIFY(!empty.record->responses_unaided);
    QVERIFY(!empty.record->responses_aided);
    QVERIFY(!empty.record->scores.global_unaided);
    QCOMPARE(empty.record->patient.first_name, std::string());

    // Present but empty is taken as stored; null scores are absent.
    const SessionRead present = read_session_text(
        R"({"patient": {"test_date": ""}, "responses_aided": [],
            "scores": {"global_unaided": null, "global_aided": 7.25}})");
    QVERIFY2(present.record, present.reason.c_str());
    QCOMPARE(present.record->patient.test_date, std::optional<std::string>(""));
    QCOMPARE(present.record->responses_aided, std::optional<Strings>(Strings{}));
    QVERIFY(!present.record->responses_unaided);
    QVERIFY(!present.record->scores.global_unaided);
    QCOMPARE(present.record->scores.global_aided, StoredScore(ScoreValue::real(7.25)));
}

void TestSessionFile::unknown_members_are_not_checked() {
    // Members the record does not have do not refuse a file, nested as deep as a
    // file may nest.
    const std::string text = R"({"patient": {"last_name": "Ng", "notes": {"a": )" + nested(61) +
                             R"(}}, "extra": [1, {"a": true}], "z": )" + nested(63) +
                             R"(, "scores": {"x": "y", "global_aided": 4}})";
    // Both nested values reach exactly the limit of 64 levels: the outer object, patient and notes
    // make 3, plus 61 lists; for "z" the outer object makes 1, plus 63 lists.
    const SessionRead read = read_session_text(text);
    QVERIFY2(read.record, read.reason.c_str());
    QCOMPARE(read.record->patient.last_name, std::string("Ng"));
    QCOMPARE(read.record->scores.global_aided, StoredScore(ScoreValue::integer(4)));
}

void TestSessionFile::unread_members_are_not_checked_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<std::string>("app_name");
    QTest::addColumn<std::string>("age");
    QTest::newRow("text kept") << std::string(R"({"app_name": "X", "patient": {"age": "5"}})")
                               << std::string("X") << std::string("5");
    // Unlike the first name, the program's name, the publisher and the age do not refuse a file
    // when they are not text; they are read as empty strings.
    QTest::newRow("numbers") << std::string(R"({"app_name": 3, "patient": {"age": 42}})")
                             << std::string() << std::string();
    QTest::newRow("lists, objects and null")
        << std::string(R"({"app_name": [1], "publisher": {"a": 1}, "patient": {"age": null}})")
        << std::string() << std::string();
}

void TestSessionFile::unread_members_are_not_checked() {
    QFETCH(std::string, bytes);
    QFETCH(std::string, app_name);
    QFETCH(std::string, age);
    const SessionRead read = read_session_text(bytes);
    QVERIFY2(read.record, read.reason.c_str());
    QCOMPARE(read.record->app_name, app_name);
    QCOMPARE(read.record->patient.age, age);
    QCOMPARE(read.record->publisher, std::string());
}

void TestSessionFile::later_members_replace_earlier_ones() {
    const SessionRead read = read_session_text(
        R"({"patient": {"first_name": 5, "dob": "1/2/1950"}, "patient": {"last_name": "Ng"},
            "responses_aided": [1], "responses_aided": ["A"],
            "scores": {"global_unaided": "x", "global_unaided": 7}})");
    // The earlier members hold values that would be refused on their own, such as a number as
    // first name, so acceptance shows that only the last member of a name is checked.
    QVERIFY2(read.record, read.reason.c_str());
    QCOMPARE(read.record->patient.first_name, std::string());
    // The second patient object replaces the first as a whole. The two are not merged, so the date
    // of birth from the first is gone.
    QCOMPARE(read.record->patient.dob, std::string());
    QCOMPARE(read.record->patient.last_name, std::string("Ng"));
    QCOMPARE(read.record->responses_aided, std::optional<Strings>(Strings{"A"}));
    QCOMPARE(read.record->scores.global_unaided, StoredScore(ScoreValue::integer(7)));
}

void TestSessionFile::refusals_data() {
    QTest::addColumn<std::string>("bytes");
    // A piece of the expected message, matched anywhere in it by refusals(), so a row can pin just
    // the part it is about.
    QTest::addColumn<QString>("reason");
    QTest::newRow("byte-order mark") << std::string("\xEF\xBB\xBF{}") << "byte-order mark";
    // The byte number counts from 1: the opening of the text up to the M takes 28 bytes, and the
    // stray 0x80 is the 29th.
    QTest::newRow("stray continuation byte")
        << std::string("{\"patient\": {\"last_name\": \"M\x80\"}}") << "not UTF-8 text (byte 29";
    // 0xC0 0xAF would decode to 0x2F, the slash, in two bytes where one is enough; UTF-8 forbids
    // such longer forms. The next row encodes the surrogate U+D800, which is forbidden as well.
    QTest::newRow("overlong slash") << std::string("{\"a\": \"\xC0\xAF\"}") << "not UTF-8 text";
    QTest::newRow("encoded surrogate") << std::string("\"\xED\xA0\x80\"") << "not UTF-8 text";
    // The text is both cut short and ill-formed at its end; the encoding is the reason that must
    // be given.
    QTest::newRow("cut-off sequence") << std::string("{\"a\": \"\xE2\x82") << "not UTF-8 text";
    QTest::newRow("Latin-1 text") << std::string("{\"first_name\": \"Ren\xE9\"}")
                                  << "not UTF-8 text";
    QTest::newRow("empty file") << std::string() << "The file is empty";
    QTest::newRow("blanks only") << std::string(" \r\n") << "The file is empty";
    QTest::newRow("cut short") << std::string("{\"patient\": {\"first_name\": \"A")
                               << "ends before its JSON text is complete";
    QTest::newRow("trailing comma") << std::string("{\n  \"a\": 1,\n}")
                                    << "not valid JSON text (the error is at line 3, column 1)";
    QTest::newRow("two documents") << std::string("{} {}") << "line 1, column 4";
    // The parser stops at the end of the token that does not fit: the quote after x.
    QTest::newRow("column in characters")
        << std::string("{\"first_name\": \"Ren\u00e9e\" \"x\"}") << "line 1, column 26";
    QTest::newRow("lone surrogate escape")
        << std::string(R"({"a": "\ud800"})") << "not valid JSON text";
    QTest::newRow("top level list")
        << std::string("[]") << "its top level is a list, where a session has an object";
    QTest::newRow("top level text") << std::string("\"x\"") << "its top level is text";
    QTest::newRow("patient null") << std::string(R"({"patient": null})")
                                  << "\"patient\" is null, where a session has an object";
    QTest::newRow("config a list") << std::string(R"({"config": ["A"]})")
                                   << "\"config\" is a list, where a session has an object";
    QTest::newRow("scores text") << std::string(R"({"scores": "60"})") << "\"scores\" is text";
    QTest::newRow("first name a number")
        << std::string(R"({"patient": {"first_name": 5}})")
        << "\"first_name\" in \"patient\" is a number, where a session has text";
    QTest::newRow("test date null") << std::string(R"({"patient": {"test_date": null}})")
                                    << "\"test_date\" in \"patient\" is null";
    QTest::newRow("form true") << std::string(R"({"config": {"form": true}})")
                               << "\"form\" in \"config\" is true or false";
    // The config misfit stands first in the text, yet the patient misfit is the one reported, so
    // the checks follow their own order and not that of the file.
    QTest::newRow("first of two misfits named")
        << std::string(R"({"config": {"layout": 1}, "patient": {"clinician": {}}})")
        << "\"clinician\" in \"patient\" is an object";
    QTest::newRow("answers an object") << std::string(R"({"responses_unaided": {}})")
                                       << "\"responses_unaided\" is an object, where a session "
                                          "has a list of answers";
    QTest::newRow("answer a number")
        << std::string(R"({"responses_aided": ["A", "", 3]})")
        << "entry 3 of \"responses_aided\" is a number, where a session has an answer letter";
    QTest::newRow("answer null") << std::string(R"({"responses_unaided": [null]})")
                                 << "entry 1 of \"responses_unaided\" is null";
    // Entries are counted from 1 and a nested list counts as one entry, so the list is entry 2 and
    // is reported before the number at entry 3.
    QTest::newRow("answer a list")
        << std::string(R"({"responses_unaided": ["A", [["B"]], 3]})")
        << "entry 2 of \"responses_unaided\" is a list, where a session has an answer letter";
    // The counterpart of later_members_replace_earlier_ones(): a good value does not help when a
    // later one of the same name does not fit.
    QTest::newRow("later member of the same name decides")
        << std::string(R"({"scores": {"global_aided": 1, "global_aided": "x"}})")
        << "\"global_aided\" in \"scores\" is text";
    // One answer per item, and no more.
    std::string answers_19 = "[";
    // Builds one "A" and 18 empty answers, 19 in all. Empty answers count towards the limit of 18
    // too.
    for (int i = 0; i < 19; ++i) answers_19 += i == 0 ? "\"A\"" : ", \"\"";
    answers_19 += "]";
    QTest::newRow("unaided answers past the form")
        << R"({"responses_unaided": )" + answers_19 + "}"
        << "The file is not an ORVEL session: \"responses_unaided\" holds 19 answers, where a "
           "session has at most 18, one for each item.";
    // Dropping the opening bracket of the 19 answers and putting one more in front makes 20. The
    // empty unaided list is fine, so the limit is applied to each list separately.
    QTest::newRow("aided answers past the form, the unaided fitting")
        << R"({"responses_unaided": [], "responses_aided": [)" + std::string("\"G\", ") +
               answers_19.substr(1) + "}"
        << "\"responses_aided\" holds 20 answers";
    QTest::newRow("score text") << std::string(R"({"scores": {"global_benefit": "10"}})")
                                << "\"global_benefit\" in \"scores\" is text, where a session "
                                   "has a number or null";
    QTest::newRow("score list") << std::string(R"({"scores": {"global_aided": [1]}})")
                                << "\"global_aided\" in \"scores\" is a list";
    // The largest double is about 1.8e308, so -1e400 cannot be held; it is refused rather than
    // stored as an infinity.
    QTest::newRow("number beyond a double")
        << std::string(R"({"scores": {"global_unaided": -1e400}})")
        << "The file holds a number too large to read (-1e400)";
    const std::string too_deep = "its lists and objects are nested more than 64 levels deep";
    // One object around 64 lists makes 65 levels, the smallest depth that is refused.
    // unknown_members_are_not_checked() covers the 64 that are accepted.
    QTest::newRow("65 levels") << "{\"z\": " + nested(64) + "}" << QString::fromStdString(too_deep);
    // Deep enough to overflow the stack of any build of a recursive reader.
    QTest::newRow("half a million levels inside a member")
        << "{\"zzz\": " + nested(500000) + "," + session_text(base_record()).substr(1)
        << QString::fromStdString(too_deep);
    QTest::newRow("half a million levels at the top")
        << nested(500000) << QString::fromStdString(too_deep);
    // The text passes 64 levels before it breaks off, so the depth is reported and not the missing
    // end.
    QTest::newRow("too deep, then cut short")
        << "{\"a\": [{\"b\": " + std::string(70, '[') << QString::fromStdString(too_deep);
    // The parser would take a zero byte for the end of the text.
    QTest::newRow("zero byte after a session")
        << session_text(base_record(), "\n") + std::string("\0 this is not JSON {{{", 22)
        << "not valid JSON text (the error is at line 63, column 2)";
    QTest::newRow("zero byte between members")
        << std::string("{\"a\": 1,\0 \"b\": 2}", 17) << "(the error is at line 1, column 9)";
    // A lone zero byte is not a blank, so it is reported as an error in the text and not as an
    // empty file.
    QTest::newRow("zero byte alone") << std::string(1, '\0') << "line 1, column 1";
    // The message quotes the first 24 characters of a long number, here the 1 and 23 zeros,
    // followed by dots, so that a number of hundreds of digits does not flood it.
    QTest::newRow("long number shortened")
        << std::string("{\"a\": 1" + std::string(400, '0') + "e99999}")
        << "The file holds a number too large to read (1" + QString(23, '0') + "...): it may";
}

void TestSessionFile::refusals() {
    QFETCH(std::string, bytes);
    QFETCH(QString, reason);
    const QString got = QString::fromStdString(refusal(bytes));
    QVERIFY2(got.contains(reason), qPrintable(got));
}

void TestSessionFile::size_limit() {
    // The limit itself is still allowed; one byte more is refused, as the padded session below
    // shows.
    QVERIFY(!session_size_refusal(MAX_SESSION_FILE_BYTES));
    // 300 KB is 300 / 1024 = 0.29 of a megabyte, so the size is 5.29 MB and is shown as 5.3. The
    // megabyte here is 1024 * 1024 bytes; counted in millions it would be about 5.6.
    const auto too_large = session_size_refusal(5 * 1024 * 1024 + 300 * 1024);
    QVERIFY(too_large);
    QVERIFY2(QString::fromStdString(*too_large)
                 .startsWith("The file is 5.3 MB, far larger than "
                             "any ORVEL session"),
             too_large->c_str());

    // A session padded with blanks past the limit is refused before it is parsed.
    std::string padded = session_text(base_record());
    // Pads to one byte past the limit. The subtraction is unsigned, so the session must be shorter
    // than the limit, or the count would wrap around to a huge value.
    padded.append(MAX_SESSION_FILE_BYTES + 1 - padded.size(), ' ');
    QVERIFY(QString::fromStdString(refusal(padded)).contains("far larger"));
    // Removing one blank brings the text to exactly the limit, and the same content is accepted,
    // so the size alone caused the refusal.
    padded.pop_back();
    QCOMPARE(refusal(padded), std::string("(accepted)"));
}

// Runs the tests without creating an application object, which is enough as nothing here needs an
// event loop. The moc output is included below because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_APPLESS_MAIN(TestSessionFile)
#include "test_session_file.moc"
