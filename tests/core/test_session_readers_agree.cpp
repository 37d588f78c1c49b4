// The session reader takes a quick path for files such as the program writes and
// leaves everything else to the JSON parser and its checks. Whatever the text, both
// ways must give the same outcome: the same record to the byte when it is read,
// the same reason when it is refused.
#include <QDir>
#include <QFile>
#include <QtTest>

#include <string>
#include <vector>

#include "core/session/session_file.h"

using namespace orvel;

// Reads one text in several ways and reports the first difference between the outcomes. Each text
// goes through the quick reader, the thorough reader and the reader that fills a record used
// before, and a short reason comes back, empty when all agree. Texts come from a table of named
// rows, from fixtures cut or changed byte by byte, and from an optional outside suite of JSON
// files. One record is kept from text to text, so what an earlier text left behind is part of the
// test of the next. The metatype declaration lets the rows carry std::string, which holds zero
// bytes and broken UTF-8 unchanged.
Q_DECLARE_METATYPE(std::string)

namespace {

// The file is opened without the text flag, so its line endings reach the readers as they are
// stored. A file that can't be opened ends the whole program through qFatal, as an empty text
// would still be compared and might pass unnoticed.
std::string fixture(const char* name) {
    QFile file(QFINDTESTDATA(QString("../data/sessions/") + name));
    if (!file.open(QIODevice::ReadOnly)) qFatal("fixture %s is missing", name);
    return file.readAll().toStdString();
}

// A session as the program writes it, without its opening brace: what follows a
// member put in front of it.
std::string rest_of_session() { return fixture("full_both.ORV").substr(1); }

// Why reading `bytes` into a record read before differs from reading them afresh
// (`fresh`), or empty text when it does not: into a record that holds a whole
// session with long texts, and into one that holds whatever the text before this
// one left there, read or refused, as a reader of one file after another has it.
std::string reuse_disagreement(std::string_view bytes, const SessionRead& fresh) {
    // Built once, at the first call, and copied for each text, so a read can't spoil the starting
    // state of the next. The long clinician and answer, the extra answer at 18 and the real score
    // give the reader old contents that it must clear or overwrite.
    static const SessionRecord WHOLE = [] {
        SessionRecord record = *read_session_text(fixture("escaped_names.ORV")).record;
        record.patient.clinician = std::string(100, 'c');
        // Answers are counted from 0, so a list of eighteen ends at 17 and this one lies past it.
        // If a read left it in place, the record would no longer equal the one read afresh.
        record.responses_unaided.emplace(18, "A");
        record.responses_aided.emplace(18, std::string(40, 'b'));
        record.scores.global_unaided = ScoreValue::real(50.5);
        return record;
    }();
    // Lives on between calls and is deliberately not reset. A failure seen through it can
    // therefore depend on the texts that ran before, and running one row alone may not show it
    // again.
    static SessionRecord left_by_the_last;
    SessionRecord whole = WHOLE;
    // The full record goes first, then the one left over. Both are read into even when the text is
    // refused, so the second also carries whatever a refused read leaves to the next call.
    for (SessionRecord* record : {&whole, &left_by_the_last}) {
        const std::string reason = read_session_text_into(bytes, *record);
        if (reason != fresh.reason) return "reasons differ in a record read before: " + reason;
        // A refused text has no fresh record to compare with, so just the reason counts and the
        // contents of the reused record are left open.
        if (!fresh.record) continue;
        if (!(*record == *fresh.record)) return "the records differ in a record read before";
        if (session_text(*record) != session_text(*fresh.record)) {
            return "texts differ in a record read before";
        }
    }
    return {};
}

// Why the two readers differ on `bytes`, or empty text when they agree.
std::string disagreement(std::string_view bytes) {
    const SessionRead quick = read_session_text(bytes);
    const SessionRead thorough = read_session_text_thoroughly(bytes);
    if (quick.reason != thorough.reason) {
        return "reasons differ: \"" + quick.reason + "\" / \"" + thorough.reason + "\"";
    }
    // Must come before the records are compared: further down only the quick record is tested for
    // presence, and the thorough one is dereferenced on the strength of this line.
    if (quick.record.has_value() != thorough.record.has_value()) return "one read a record";
    if (std::string why = reuse_disagreement(bytes, quick); !why.empty()) return why;
    if (!quick.record) return {};
    if (!(*quick.record == *thorough.record)) return "the records differ";
    // The text as well, so that the kind of each number (and a minus zero) counts.
    if (session_text(*quick.record) != session_text(*thorough.record)) return "texts differ";
    return {};
}

// The column "bytes" has to exist before the first row is added, so texts_data declares it before
// it calls this or add_in_places.
void add(const char* name, std::string bytes) { QTest::newRow(name) << std::move(bytes); }

// `value` as the value of a few members of a whole session: one nobody reads,
// one read as text, one read unchecked, a score and an answer.
void add_in_places(const QByteArray& name, const std::string& value) {
    const std::string rest = rest_of_session();
    QTest::newRow(name + " as an unknown member") << "{\"zzz\": " + value + "," + rest;
    // The patient object of the fixture is replaced, not doubled: the rest is taken up again at
    // "config". This needs "patient" to stand before "config" in the fixture, and whatever else
    // stands before it is dropped.
    QTest::newRow(name + " as a first name")
        << "{\"patient\": {\"first_name\": " + value + "}," + rest.substr(rest.find("\"config\""));
    QTest::newRow(name + " as the app name") << "{\"app_name\": " + value + "," + rest;
    std::string with_score = "{" + rest;
    const std::string score_key = "\"global_unaided\": ";
    // Points just behind the key, its colon and one space, so the fixture must spell the key in
    // exactly this way. The old number runs from here to the next comma or line feed: in
    // "global_unaided": 60.5, the four characters 60.5 are replaced and the comma stays.
    const std::size_t at = with_score.find(score_key) + score_key.size();
    with_score.replace(at, with_score.find_first_of(",\n", at) - at, value);
    QTest::newRow(name + " as a score") << with_score;
    QTest::newRow(name + " as an answer") << "{\"responses_aided\": [" + value + "]," + rest;
    // The value is the whole document here, with no object around it, so this row tests what may
    // stand at the top and how a text ends.
    QTest::newRow(name + " alone") << value;
}

}  // namespace

// The slots run in the order declared, and Qt pairs texts with texts_data by name. A failing row
// of texts doesn't stop the other rows, while the two later slots return at their first
// disagreement.
class TestSessionReadersAgree : public QObject {
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void cut_and_changed_sessions();
    void json_parsing_suite();
};

void TestSessionReadersAgree::texts_data() {
    QTest::addColumn<std::string>("bytes");
    for (const char* name : {"escaped_names.ORV", "fresh.ORV", "full_both.ORV",
                             "integer_scores.ORV", "integer_scores_saved.ORV"}) {
        QTest::newRow(name) << fixture(name);
    }
    const std::string rest = rest_of_session();

    // Values in every place a member can stand.
    const char* values[][2] = {
        {"empty text", "\"\""},
        {"text", "\"Moreau\""},
        {"escapes", R"("a\"b\\c\/d\b\f\n\r\t")"},
        {"unicode escapes", R"("\u00e9\u00C9\u4e2d\u0000\u007f")"},
        {"a surrogate pair", R"("\ud83d\ude00")"},
        {"a surrogate pair in capitals", R"("\uD83D\uDE00")"},
        {"a lone high surrogate", R"("\ud83d")"},
        {"a high surrogate before text", R"("\ud83dx")"},
        {"two high surrogates", R"("\ud83d\ud83d")"},
        {"a lone low surrogate", R"("\ude00")"},
        {"a short unicode escape", R"("\u12")"},
        {"a unicode escape of no hex", R"("\u12g4")"},
        {"an unknown escape", R"("\x41")"},
        {"an escape at the end", "\"\\"},
        {"a tab in text", "\"a\tb\""},
        {"a line feed in text", "\"a\nb\""},
        {"delete in text", "\"a\x7F b\""},
        {"UTF-8 text", "\"Zo\xC3\xAB \xE4\xB8\xAD \xF0\x9F\x98\x80\""},
        {"an unclosed text", "\"abc"},
        {"a stray continuation byte",
         "\"a\x80"
         "b\""},
        {"an overlong slash", "\"\xC0\xAF\""},
        {"an encoded surrogate", "\"\xED\xA0\x80\""},
        {"a cut sequence", "\"\xE4\xB8\""},
        {"a cut sequence at the end", "\"\xE4\xB8"},
        {"past U+10FFFF", "\"\xF4\x90\x80\x80\""},
        {"a five-byte sequence", "\"\xF8\x88\x80\x80\x80\""},
        {"a lone lead byte before a quote", "\"\xC3\""},
        {"a letter outside text", "\xC3\xA9"},
        {"zero", "0"},
        {"minus zero", "-0"},
        {"minus zero real", "-0.0"},
        {"an integer", "45"},
        {"a negative integer", "-45"},
        {"a real", "47.833333333333336"},
        {"a long fraction", "0.1000000000000000055511151231257827021181583404541015625"},
        {"18 digits", "999999999999999999"},
        {"19 digits", "9223372036854775807"},
        {"past int64", "9223372036854775808"},
        {"past uint64", "18446744073709551616"},
        {"an exponent", "1e5"},
        {"a capital exponent", "1E+2"},
        {"an overflowing exponent", "1e400"},
        {"an underflowing exponent", "1e-400"},
        {"a leading zero", "01"},
        {"a point without digits", "1."},
        {"a point first", ".5"},
        {"a plus", "+1"},
        {"a minus alone", "-"},
        {"minus letters", "-a"},
        {"infinity", "Infinity"},
        {"not a number", "NaN"},
        {"hex", "0x10"},
        {"true", "true"},
        {"false", "false"},
        {"null", "null"},
        {"a cut true", "tru"},
        {"a cut null", "nul"},
        {"True", "True"},
        {"an empty list", "[]"},
        {"an empty object", "{}"},
        {"a list", "[1, \"a\", null, true, [], {}]"},
        {"an object", "{\"a\": [1, {\"b\": \"c\"}], \"d\": {}}"},
        {"a list with a trailing comma", "[1,]"},
        {"an object with a trailing comma", "{\"a\": 1,}"},
        {"an object with a comma only", "{,}"},
        {"a key without a value", "{\"a\"}"},
        {"a key that is no text", "{1: 2}"},
        {"a list not closed", "[1, 2"},
        {"an object not closed", "{\"a\": 1"},
        {"a list closed as an object", "[1}"},
        {"an object closed as a list", "{\"a\": 1]"},
        {"two values", "1 2"},
        {"a comment", "/* x */ 1"},
        {"a form feed before", "\f1"},
        {"a vertical tab before", "\v1"},
        {"a no-break space before",
         "\xC2\xA0"
         "1"},
    };
    for (const auto& [name, value] : values) add_in_places(name, value);
    // Four hundred digits are past the largest double, about 1.8e308, as well as past any 64-bit
    // integer.
    add_in_places("far past uint64", std::string(400, '9'));
    // The name counts the object around an unknown member: 62 lists and that object make 63
    // levels. The same value is 62 deep when alone, and 64 deep as a first name, a score or an
    // answer, where two containers surround it. The three rows thus step across 64 from several
    // sides.
    add_in_places("63 levels", std::string(62, '[') + std::string(62, ']'));
    add_in_places("64 levels", std::string(63, '[') + std::string(63, ']'));
    add_in_places("65 levels", std::string(64, '[') + std::string(64, ']'));
    // Objects and lists mixed: 40 lists, then an object, an object, a list and an object make 44
    // levels, and 45 as an unknown member.
    add_in_places("deep objects",
                  std::string(40, '[') + "{\"a\": {\"b\": [{}]}}" + std::string(40, ']'));

    // The shape of the record.
    add("an empty object", "{}");
    add("white space around", " \t\r\n{}\n\r\t ");
    add("a list at the top", "[]");
    add("text at the top", "\"a\"");
    add("nothing", "");
    add("white space only", " \n ");
    add("a member after the end", "{} {}");
    add("a comma after the end", "{},");
    add("patient twice", "{\"patient\": {\"first_name\": \"A\"}, \"patient\": {}," + rest);
    add("a first name twice", "{\"patient\": {\"first_name\": \"A\", \"first_name\": \"B\"}," +
                                  rest.substr(rest.find("\"config\"")));
    add("unknown members twice", "{\"zz\": 1, \"zz\": [2]," + rest);
    // The escapes stand for an underscore and an a, so the keys are app_name and patient once
    // decoded. A reader that compared the raw bytes of a key would take them for unknown members.
    add("an escaped key", "{\"app\\u005fname\": \"X\", \"p\\u0061tient\": {\"dob\": \"x\"}}");
    add("a byte-order mark first", "\xEF\xBB\xBF" + fixture("full_both.ORV"));
    // The length is given because a plain literal would end at the zero byte. The text counts 19
    // bytes, with the zero as the sixteenth.
    add("a zero byte in text", std::string("{\"app_name\": \"a\0b\"}", 19));
    add("a zero byte after the end", fixture("full_both.ORV") + std::string(1, '\0'));
    add("a key in UTF-8", "{\"pati\xC3\xA9nt\": {}, \"app_name\": \"x\"}");
    add("a key with a bad byte", "{\"pati\xFFnt\": {}, \"app_name\": \"x\"}");
    add("an escaped key twice", "{\"app_name\": \"X\", \"app\\u005fname\": \"Y\"}");
    add("patient as text", "{\"patient\": \"x\"}");
    add("patient as a list", "{\"patient\": []}");
    add("config as null", "{\"config\": null}");
    add("scores as a number", "{\"scores\": 1}");
    add("the age as a list", "{\"patient\": {\"age\": [1, 2]}}");
    add("the age as a number", "{\"patient\": {\"age\": 44}}");
    add("the test date missing", "{\"patient\": {\"first_name\": \"A\"}}");
    add("the test date as null", "{\"patient\": {\"test_date\": null}}");
    add("a form in patient", "{\"patient\": {\"form\": 3}}");
    // Here and in the next two rows a name that belongs to one object stands in another, with a
    // value that wouldn't suit it at home. The readers must agree on whether the place of a name
    // decides how it is checked.
    add("a dob in config", "{\"config\": {\"dob\": []}}");
    add("answers in patient", "{\"patient\": {\"responses_aided\": 7}}");
    add("a top name in scores", "{\"scores\": {\"patient\": 7}}");
    add("answers as text", "{\"responses_unaided\": \"A\"}");
    add("answers as an object", "{\"responses_unaided\": {}}");
    add("no answers", "{\"responses_unaided\": []}");
    add("answers twice", "{\"responses_aided\": [\"A\"], \"responses_aided\": [\"B\"]}");
    // The list is left without its closing bracket, so the rows below can either close it after 18
    // answers or append a nineteenth first.
    std::string answers = "[";
    for (int i = 0; i < 18; ++i) answers += std::string(i == 0 ? "" : ",") + "\"A\"";
    add("18 answers", "{\"responses_aided\": " + answers + "]}");
    add("19 answers", "{\"responses_aided\": " + answers + ",\"B\"]}");
    // The nineteenth entry is both one too many and of the wrong type, so it shows whether the
    // readers still check what lies past the eighteenth.
    add("19 answers, the last no text", "{\"responses_aided\": " + answers + ",1]}");
    add("an answer list in a list", "{\"responses_aided\": [[\"A\"]]}");
    add("an answer object", "{\"responses_aided\": [\"A\", {}, \"B\"]}");
    add("a score as text", "{\"scores\": {\"global_aided\": \"45\"}}");
    add("a score as true", "{\"scores\": {\"global_aided\": true}}");
    add("a score as a list", "{\"scores\": {\"global_aided\": [1]}}");
    // Three kinds of number in one object: a real, a minus zero, and the largest unsigned 64-bit
    // integer, which is past the signed range.
    add("every score",
        "{\"scores\": {\"global_unaided\": 60.5, \"global_aided\": -0, "
        "\"global_benefit\": 18446744073709551615}}");
}

void TestSessionReadersAgree::texts() {
    QFETCH(std::string, bytes);
    const std::string why = disagreement(bytes);
    QVERIFY2(why.empty(), why.c_str());
}

// A session cut short at every byte, and every byte of it replaced in turn by the
// bytes that matter to the grammar.
void TestSessionReadersAgree::cut_and_changed_sessions() {
    for (const char* name : {"full_both.ORV", "escaped_names.ORV", "integer_scores.ORV"}) {
        const std::string session = fixture(name);
        // Starts with the empty text and stops one byte short of the whole session, which texts
        // covers for the same fixtures.
        for (std::size_t length = 0; length < session.size(); ++length) {
            const std::string why = disagreement(session.substr(0, length));
            QVERIFY2(why.empty(),
                     qPrintable(
                         QString("%1 cut to %2 bytes: %3").arg(name).arg(length).arg(why.c_str())));
        }
        for (std::size_t at = 0; at < session.size(); ++at) {
            // Fourteen bytes are tried at each place. The literal is made a std::string so that
            // its closing zero isn't tried too. Where the session already has the byte, the text
            // is simply the unchanged session.
            for (const char byte : std::string("\"\\,:{}[]0-.e \x01")) {
                // A new copy for each byte keeps every text exactly one replacement away from the
                // session, with no earlier change left in it.
                std::string changed = session;
                changed[at] = byte;
                const std::string why = disagreement(changed);
                QVERIFY2(why.empty(), qPrintable(QString("%1 with byte %2 as '%3': %4")
                                                     .arg(name)
                                                     .arg(at)
                                                     .arg(QChar(byte))
                                                     .arg(why.c_str())));
            }
        }
    }
}

// Every case of the shared JSON parsing suite, alone and as a member of a session.
void TestSessionReadersAgree::json_parsing_suite() {
    const QByteArray shared = qgetenv("ORVEL_SHARED_DIR");
    const QDir dir(QString::fromLocal8Bit(shared) + "/testdata/jsontestsuite/test_parsing");
    // The variable is tested apart from the folder: when it is empty, the path would begin at the
    // root of the file system and could name some other folder there.
    if (shared.isEmpty() || !dir.exists()) {
        QSKIP(
            "The JSON parsing suite (testdata/jsontestsuite/test_parsing under "
            "ORVEL_SHARED_DIR) is not there.");
    }
    const std::string rest = rest_of_session();
    const QStringList names = dir.entryList({"*.json"}, QDir::Files, QDir::Name);
    // An empty folder would otherwise pass without a single text compared.
    QVERIFY(!names.isEmpty());
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const std::string text = file.readAll().toStdString();
        // The file text is pasted in as it is, even when it is no valid JSON, so it also shows
        // whether both readers stop at the same fault inside a session. The four texts are the
        // file alone, as an unknown member, as the app name and as an answer.
        for (const std::string& bytes :
             {text, "{\"zzz\": " + text + "," + rest, "{\"app_name\": " + text + "," + rest,
              "{\"responses_aided\": [" + text + "]," + rest}) {
            const std::string why = disagreement(bytes);
            QVERIFY2(why.empty(), qPrintable(name + ": " + QString::fromStdString(why)));
        }
    }
}

// No application object is made, as the readers work on plain text without windows or events.
QTEST_APPLESS_MAIN(TestSessionReadersAgree)
#include "test_session_readers_agree.moc"
