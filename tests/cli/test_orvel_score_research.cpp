// orvel-score's output for hospital IT and research, run as the real program: FHIR
// R4 Bundles checked by two independent validators, the item columns, ISO dates
// and ages, the data dictionary and research ids.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

#include <memory>

#include "orvel_score_run.h"

namespace {

using namespace orvel_score_test;

// Starts the orvel-score program on session files built here and compares its output, exit status
// and the files it leaves with expected values. The free functions build session JSON (Patient and
// answer lists go through session) and take the results apart: records splits lines, json parses
// one, resource_of and answers_by_link_id find their way in a FHIR Bundle. Test slots share
// nothing but dir_, a temporary directory that init replaces before each test and each data row. A
// test therefore has to write its sessions and keys into it before it runs the program, most often
// through make_sessions.
QList<QByteArray> records(const QByteArray& text, const QByteArray& end = "\n") {
    // Splits at the last byte of the line end, so "\r\n" splits at "\n" and leaves a "\r" on each
    // line.
    QList<QByteArray> all = text.split(end.back());
    // Text that ends with a line end yields one empty element after it, which is no record. Empty
    // text gives an empty list this way.
    if (!all.isEmpty() && all.last().isEmpty()) all.removeLast();
    // Takes the leftover "\r" off: "a\r\nb\r\n" becomes "a" and "b". The byte is cut unseen, so a
    // two-byte end must really close every line.
    if (end.size() == 2) {
        for (QByteArray& line : all) line.chop(1);
    }
    return all;
}

QJsonObject json(const QByteArray& line) {
    QJsonParseError error{};
    // Bad JSON, or JSON that is not an object, comes back as an empty object. The test then goes
    // on and fails at its next comparison, with the warning below showing the start of the text.
    const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
    if (error.error != QJsonParseError::NoError) qWarning() << "not JSON:" << line.left(200);
    return object;
}

// A JSON array text of 18 answers.
QByteArray answer_array(const QList<QByteArray>& answers) {
    QByteArray text = "[";
    for (int i = 0; i < 18; ++i) {
        if (i != 0) text += ",";
        // Positions past the given answers become empty strings, and answers past the eighteenth
        // are dropped. {"G", "C", "A", "x"} gives these four and then fourteen "".
        text += "\"" + (i < answers.size() ? answers[i] : QByteArray()) + "\"";
    }
    return text + "]";
}

// Texts for one session's patient, with defaults that session({}, ...) uses as they are. Dates are
// month/day/year. The texts go into the JSON without escaping, so a quote or backslash here must
// already be written as JSON wants it.
struct Patient {
    QByteArray last = "Moreau";
    QByteArray first = "Ana";
    QByteArray dob = "03/04/1950";
    QByteArray test_date = "12/20/2026";
    QByteArray gender = "female";
    QByteArray clinician = "Dr. Osei";
};

QByteArray session(const Patient& p, const QByteArray& form, const QByteArray& type,
                   const QList<QByteArray>& unaided, const QList<QByteArray>& aided) {
    // Plain concatenation, so the output's layout is fixed and a test can put JSON escapes or odd
    // dates into any field. Both answer arrays are written whatever the test type says, which lets
    // a session carry aided answers it should not use.
    return "{\"patient\":{\"first_name\":\"" + p.first + "\",\"last_name\":\"" + p.last +
           "\",\"test_date\":\"" + p.test_date + "\",\"dob\":\"" + p.dob + "\",\"gender\":\"" +
           p.gender + "\",\"clinician\":\"" + p.clinician + "\"},\"config\":{\"form\":\"" + form +
           "\",\"layout\":\"paged\",\"test_type\":\"" + type +
           "\"},\"responses_unaided\":" + answer_array(unaided) +
           ",\"responses_aided\":" + answer_array(aided) + "}";
}

// Form B's item j is Form A's item B_TO_A[j] (0-based), read off the item bank's
// table of Form A and Form B numbers.
constexpr int B_TO_A[18] = {10, 13, 5, 8, 11, 4, 9, 12, 17, 3, 7, 1, 16, 15, 0, 14, 2, 6};

// Answers given in Form A order, as Form B stores the same answers.
QList<QByteArray> in_form_b(const QList<QByteArray>& form_a) {
    QList<QByteArray> b;
    // Position j of the result takes the answer to the Form A item that Form B asks at j; an item
    // without an answer becomes "". With ALL_A, j = 0 reads index 10, so Form B's first answer is
    // "C".
    for (int j = 0; j < 18; ++j) b.append(B_TO_A[j] < form_a.size() ? form_a[B_TO_A[j]] : "");
    return b;
}

// A complete set of unaided answers, and ALL_B below a complete set of aided ones. The names do
// not stand for the forms: both lists are in Form A order and pass through in_form_b for a Form B
// session.
const QList<QByteArray> ALL_A = {"B", "C", "A", "B", "D", "C", "F", "B", "G",
                                 "A", "C", "B", "E", "D", "F", "G", "A", "C"};
const QList<QByteArray> ALL_B = {"D", "E", "E", "F", "D", "G", "E", "F", "C",
                                 "D", "E", "F", "B", "E", "F", "C", "D", "E"};

// Every text of a JSON value, members' names aside.
void collect_strings(const QJsonValue& value, QStringList& into) {
    // Numbers, booleans and nulls match none of the three tests and add nothing. Arrays and
    // objects are walked to their full depth.
    if (value.isString()) into.append(value.toString());
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray()) collect_strings(element, into);
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) collect_strings(it.value(), into);
    }
}

// Finds the nth resource of a type in a Bundle, counted from 0, or returns an empty object if
// there are too few.
QJsonObject resource_of(const QJsonObject& bundle, const QString& type, int nth = 0) {
    for (const QJsonValue& entry : bundle["entry"].toArray()) {
        const QJsonObject resource = entry.toObject().value("resource").toObject();
        // The decrement sits behind &&, so nth goes down only at resources of the wanted type. For
        // nth = 1 the first match lowers it to 0 and the second is returned.
        if (resource["resourceType"].toString() == type && nth-- == 0) return resource;
    }
    return {};
}

// linkId -> answer code of a QuestionnaireResponse.
QMap<QString, QString> answers_by_link_id(const QJsonObject& response) {
    QMap<QString, QString> found;
    // Items lie two levels deep: groups first, then the answered items in each group.
    for (const QJsonValue& group : response["item"].toArray()) {
        for (const QJsonValue& item : group.toObject().value("item").toArray()) {
            const QJsonObject object = item.toObject();
            // A linkId that occurs twice replaces its earlier entry, so the size of the map counts
            // distinct linkIds. Only the first answer of an item is read, and a missing one gives
            // an empty code.
            found.insert(object["linkId"].toString(), object["answer"]
                                                          .toArray()
                                                          .at(0)
                                                          .toObject()
                                                          .value("valueCoding")
                                                          .toObject()
                                                          .value("code")
                                                          .toString());
        }
    }
    return found;
}

}  // namespace

class TestOrvelScoreResearch : public QObject {
    Q_OBJECT

    // The sessions that the FHIR checks run on: complete, partial, unaided only and
    // empty, in both forms, with control characters in the texts.
    void make_sessions() {
        const QString d = dir_->path();
        put(d + "/s/complete_a.ORV", session({}, "A", "both", ALL_A, ALL_B));
        put(d + "/s/complete_b.ORV", session({}, "B", "both", in_form_b(ALL_A), in_form_b(ALL_B)));
        // The doubled backslashes put JSON escapes into the file, not the characters themselves;
        // the program meets the control characters only after it has parsed the JSON. The last
        // name then holds a bell and a final tab, and the first name nothing but a control
        // character.
        Patient odd;
        odd.last = "O\\u0007Brien\\t";
        odd.first = "\\u0001";
        odd.clinician = "Dr.\\u001b[31m Red\\u0085";
        // February has no 30th, so this text has the right shape but is no date.
        odd.dob = "02/30/1950";
        odd.gender = "Male";
        // Three answers, a lower-case "x" and no aided answers, although the type is "both". The
        // expected output has one answer group for this session and the status in-progress.
        put(d + "/s/partial.ORV", session(odd, "A", "both", {"G", "C", "A", "x"}, {}));
        // The aided answers are there on purpose, under a type that does not use them. Tests
        // expect a single answer group and missing aided values, so any aided value in the output
        // would show up.
        put(d + "/s/unaided_only.ORV", session({}, "B", "unaided", in_form_b(ALL_A), ALL_B));
        // No patient, config or answers at all; the program must still write a Bundle and a table
        // row for it.
        put(d + "/s/empty.ORV", "{}");
    }

private slots:
    // Qt Test calls this before each test function and each data row. Replacing dir_ deletes the
    // earlier directory with its files, so no test sees what another one wrote.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // The Bundle of a small session, byte for byte. Checked by hand against the
    // Results page of the same answers (Form A, both, the first three items):
    // unaided 91.0 % and better than 14.2 %, aided 12.7 % and 90.0 %, benefit
    // 78.3 % and 95 %. The clinician "Dr.\tOsei\u0007" is written "Dr. Osei".
    void fhir_text_of_a_small_session() {
        const QString data = ORVEL_TEST_DATA "/fhir/";
        // QFile::copy does not overwrite, so it relies on the directory being new. The data file
        // itself stays untouched.
        QVERIFY(QFile::copy(data + "form_a_three_items.ORV", dir_->filePath("s.ORV")));
        const Ran ran = run(dir_->path(), {"--format", "fhir", "s.ORV"});
        // Compared before the status, so that a failing run shows its message. It also demands
        // that a successful run prints no warning.
        QCOMPARE(ran.err, QByteArray());
        QCOMPARE(ran.status, 0);
        QCOMPARE(ran.out, slurp(data + "form_a_three_items.ndjson"));
    }

    // Both independent validators accept every resource orvel-score writes.
    void fhir_output_passes_both_validators() {
        const QString modules = ORVEL_FHIR_VALIDATORS "/node_modules";
        if (!QFileInfo::exists(modules + "/fhir") ||
            !QFileInfo::exists(modules + "/@medplum/core")) {
            const QString why = "the FHIR validators are not installed in " + modules +
                                " (scripts/ensure-fhir-validators.sh)";
            // Without the validators the test is skipped, unless the environment variable is
            // exactly "1"; then their absence is a failure. A machine that has to run this check
            // sets it, so that a broken installation cannot pass as a skip.
            if (qgetenv("ORVEL_REQUIRE_FHIR_VALIDATORS") == "1") QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        make_sessions();
        QFile key(dir_->filePath("key"));
        QVERIFY(key.open(QIODevice::WriteOnly));
        // 32 bytes is the shortest key that the program takes; usage_errors checks that 31 are
        // refused.
        key.write(QByteArray(32, 'k'));
        // Closing writes the buffered bytes to disk. Without it the program started below could
        // find an empty key file.
        key.close();
        const Ran plain = run(dir_->path(), {"--format", "fhir", "-o", "plain.ndjson", "s"});
        QCOMPARE(plain.status, 0);
        const Ran pseudonymous = run(
            dir_->path(), {"--format", "fhir", "--pseudonymise", "key", "-o", "pseud.ndjson", "s"});
        QCOMPARE(pseudonymous.status, 0);
        const Ran definitions = run(dir_->path(), {"--fhir-definitions", "-o", "defs.ndjson"});
        QCOMPARE(definitions.status, 0);

        QProcess node;
        // Starts from the system's environment so that PATH and the rest stay, and adds NODE_PATH,
        // where Node looks for modules that are not installed beside the script.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("NODE_PATH", modules);
        node.setProcessEnvironment(environment);
        // The three output files were written relative to this directory and are passed to the
        // script by bare name.
        node.setWorkingDirectory(dir_->path());
        node.start("node",
                   {ORVEL_FHIR_VALIDATE_SCRIPT, "plain.ndjson", "pseud.ndjson", "defs.ndjson"});
        // Also false when node could not be started, not only after the two minutes.
        QVERIFY2(node.waitForFinished(120000), "the validators did not finish");
        const QByteArray said = node.readAllStandardOutput() + node.readAllStandardError();
        // The exit code means something only after a normal exit, so a crash is tested for first.
        // The count checked next adds up as 5 + 5 + 5 + 8 = 23 resources in each of the two runs,
        // and 5 definitions: 51. It catches resources that were skipped without a problem being
        // reported.
        QVERIFY2(node.exitStatus() == QProcess::NormalExit && node.exitCode() == 0,
                 said.constData());
        // 5 sessions: 5 Bundles, 5 Patients, 5 responses and 3 + 3 + 1 + 1
        // Observations, twice; the definitions Bundle and its 4 resources.
        QVERIFY2(said.contains("51 resources checked, 0 problems"), said.constData());
    }

    // What the validators do not check: linkIds unique within each Questionnaire
    // (rule que-2), every answered item found in its form's Questionnaire with the
    // same text and one of its answer options, no control character in any text,
    // and the status.
    void fhir_responses_match_their_questionnaires() {
        make_sessions();
        const QJsonObject definitions = json(run(dir_->path(), {"--fhir-definitions"}).out);
        QMap<QString, QMap<QString, QJsonObject>> questionnaires;  // url -> linkId -> item
        for (int form = 0; form < 2; ++form) {
            const QJsonObject questionnaire = resource_of(definitions, "Questionnaire", form);
            QSet<QString> link_ids;
            int count = 0;
            // A std::function rather than auto, because the lambda has to call itself by name to
            // go down into nested items.
            std::function<void(const QJsonArray&)> walk = [&](const QJsonArray& items) {
                for (const QJsonValue& value : items) {
                    const QJsonObject item = value.toObject();
                    link_ids.insert(item["linkId"].toString());
                    // Counts every item, while link_ids keeps a repeated linkId once. Any
                    // repetition makes the two numbers differ.
                    ++count;
                    // The outer key is "url|version", the form in which a QuestionnaireResponse
                    // names its Questionnaire, so the reference can be looked up as it stands.
                    questionnaires[questionnaire["url"].toString() + "|" +
                                   questionnaire["version"].toString()][item["linkId"].toString()] =
                        item;
                    walk(item["item"].toArray());
                }
            };
            walk(questionnaire["item"].toArray());
            // Two groups, unaided and aided, and 18 items in each.
            QCOMPARE(count, 2 + 36);
            QCOMPARE(link_ids.size(), count);
        }
        // Two keys show that the forms do not share a url and version; otherwise the second would
        // have been merged into the first.
        QCOMPARE(questionnaires.size(), 2);

        const Ran ran = run(dir_->path(), {"--format", "fhir", "s"});
        QCOMPARE(ran.status, 0);
        const QList<QByteArray> bundles = records(ran.out);
        QCOMPARE(bundles.size(), 5);
        QMap<QString, QString> statuses;
        for (const QByteArray& line : bundles) {
            const QJsonObject bundle = json(line);
            QStringList texts;
            collect_strings(bundle, texts);
            for (const QString& text : texts) {
                for (const QChar c : text) {
                    // Refuses the control characters below 0x20 and those from 0x7F to 0x9F. The
                    // 0x85 at the end of the odd clinician lies in the second range.
                    QVERIFY2(c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F),
                             qPrintable(text));
                }
                QCOMPARE(text, text.trimmed());
                // FHIR does not allow empty strings; a text with nothing left after cleaning has
                // to be left out with its member.
                QVERIFY(!text.isEmpty());
            }
            const QJsonObject response = resource_of(bundle, "QuestionnaireResponse");
            const QString patient = resource_of(bundle, "Patient")
                                        .value("name")
                                        .toArray()
                                        .at(0)
                                        .toObject()
                                        .value("family")
                                        .toString();
            // The key joins the family name and the number of answer groups, since three sessions
            // share the name Moreau. Both complete sessions give "Moreau2", hence four entries for
            // five Bundles; the empty session has no name and no groups and gives "0".
            statuses[patient + QString::number(response["item"].toArray().size())] =
                response["status"].toString();
            const auto items = questionnaires.value(response["questionnaire"].toString());
            for (const QJsonValue& group : response["item"].toArray()) {
                // An unknown questionnaire reference gives an empty map above, so it fails here at
                // the first group.
                QVERIFY(items.contains(group.toObject().value("linkId").toString()));
                for (const QJsonValue& value : group.toObject().value("item").toArray()) {
                    const QJsonObject item = value.toObject();
                    const QJsonObject defined = items.value(item["linkId"].toString());
                    QVERIFY2(!defined.isEmpty(), qPrintable(item["linkId"].toString()));
                    QCOMPARE(item["text"], defined["text"]);
                    // The whole coding must equal that of an option, not just its code, because
                    // contains compares complete JSON objects.
                    QVERIFY(defined["answerOption"].toArray().contains(QJsonObject{
                        {"valueCoding",
                         item["answer"].toArray().at(0).toObject().value("valueCoding")}}));
                }
            }
        }
        // Complete in both columns, partial, unaided-only complete, empty.
        QCOMPARE(statuses, (QMap<QString, QString>{{"Moreau2", "completed"},
                                                   {"O Brien1", "in-progress"},
                                                   {"Moreau1", "completed"},
                                                   {"0", "in-progress"}}));
        // The odd texts: control characters became blanks, ends trimmed, an empty
        // first name and an invalid birth date left out, an unknown gender "unknown".
        const QJsonObject partial =
            json(run(dir_->path(), {"--format", "fhir", "s/partial.ORV"}).out);
        // Compares the entire name array, so a "given" member left over from the blank first name
        // would fail too.
        QCOMPARE(resource_of(partial, "Patient").value("name"),
                 QJsonValue(QJsonArray{QJsonObject{{"family", "O Brien"}}}));
        QVERIFY(!resource_of(partial, "Patient").contains("birthDate"));
        QCOMPARE(resource_of(partial, "Patient").value("gender"), QJsonValue("unknown"));
        // The escape character became a blank, but "[31m" consists of printable characters and
        // stays.
        QCOMPARE(resource_of(partial, "QuestionnaireResponse").value("author"),
                 QJsonValue(QJsonObject{{"display", "Dr. [31m Red"}}));
    }

    // The same answers given in Form A and in Form B give the same linkIds and
    // codes, and the same item columns.
    void forms_line_up_by_item() {
        make_sessions();
        const Ran fhir =
            run(dir_->path(), {"--format", "fhir", "s/complete_a.ORV", "s/complete_b.ORV"});
        const QList<QByteArray> bundles = records(fhir.out);
        QCOMPARE(bundles.size(), 2);
        const auto a = answers_by_link_id(resource_of(json(bundles[0]), "QuestionnaireResponse"));
        const auto b = answers_by_link_id(resource_of(json(bundles[1]), "QuestionnaireResponse"));
        // 18 unaided and 18 aided items; a linkId used twice would make the map smaller.
        QCOMPARE(a.size(), 36);
        QCOMPARE(a, b);
        // The seventh entry of ALL_A. Fixed values show that linkIds follow Form A's numbering,
        // which the equality of a and b alone would not.
        QCOMPARE(a.value("unaided-a07"), QString("F"));
        QCOMPARE(a.value("aided-a18"), QString("E"));

        const Ran csv = run(dir_->path(), {"--items", "s/complete_a.ORV", "s/complete_b.ORV"});
        const QList<QByteArray> rows = records(csv.out, "\r\n");
        QCOMPARE(rows.size(), 3);
        const QList<QByteArray> header = rows[0].split(',');
        const int first = int(header.indexOf("unaided_a01"));
        QCOMPARE(header.mid(first, 2), (QList<QByteArray>{"unaided_a01", "unaided_a02"}));
        // The item columns run to the end of the row, so mid(first) below takes exactly these 36.
        QCOMPARE(header.last(), QByteArray("aided_a18"));
        const QList<QByteArray> row_a = rows[1].split(',');
        const QList<QByteArray> row_b = rows[2].split(',');
        QCOMPARE(row_a.mid(first), row_b.mid(first));
        // Compares with the input lists as well; two rows that were wrong in the same way would
        // pass the line above.
        QCOMPARE(row_a.mid(first), ALL_A + ALL_B);
        QCOMPARE(row_a[header.indexOf("form")], QByteArray("A"));
        QCOMPARE(row_b[header.indexOf("form")], QByteArray("B"));
    }

    // Ids are name-based UUIDs of the file's bytes: the same in every run and for
    // any --jobs, different for a file that differs.
    void fhir_ids_are_stable() {
        make_sessions();
        const Ran one = run(dir_->path(), {"--format", "fhir", "--jobs", "1", "s"});
        const Ran many = run(dir_->path(), {"--format", "fhir", "--jobs", "8", "s"});
        // Equal bytes also mean that the order of the Bundles does not depend on which job
        // finishes first.
        QCOMPARE(one.out, many.out);
        QSet<QString> ids;
        for (const QByteArray& line : records(one.out)) {
            const QJsonObject bundle = json(line);
            ids.insert(bundle["id"].toString());
            for (const QJsonValue& entry : bundle["entry"].toArray()) {
                const QString url = entry.toObject().value("fullUrl").toString();
                QVERIFY(url.startsWith("urn:uuid:"));
                // Drops the nine characters of "urn:uuid:", leaving the bare UUID that the
                // resource's own id must repeat.
                const QUuid uuid(url.mid(9));
                // Version 5, the name-based kind made with SHA-1; a random UUID would report
                // version 4.
                QCOMPARE(uuid.version(), QUuid::Sha1);
                QCOMPARE(uuid.variant(), QUuid::DCE);
                QCOMPARE(entry.toObject().value("resource").toObject().value("id").toString(),
                         url.mid(9));
                ids.insert(url);
            }
        }
        // Five Bundles, a Patient and a response for each, and 8 Observations: 23. Three files
        // hold the same patient, yet each has a Patient id of its own.
        QCOMPARE(ids.size(), 5 + 5 * 2 + 8);  // every id differs
    }

    void dates_and_age_data() {
        QTest::addColumn<QByteArray>("dob");
        QTest::addColumn<QByteArray>("test_date");
        QTest::addColumn<QByteArray>("fields");  // date_of_birth,test_date,age_at_test
        QTest::newRow("two digits") << QByteArray("03/04/1950") << QByteArray("12/20/2026")
                                    << QByteArray("1950-03-04,2026-12-20,76");
        QTest::newRow("one digit, blanks around")
            << QByteArray(" 3/ 4/1950 ") << QByteArray("7/8/2026")
            << QByteArray("1950-03-04,2026-07-08,76");
        // Age counts completed years, and the birthday itself completes one: 2026 - 1950 = 76. In
        // the next row the birthday is a day later, so one year comes off and 75 remain.
        QTest::newRow("birthday on the test day")
            << QByteArray("12/20/1950") << QByteArray("12/20/2026")
            << QByteArray("1950-12-20,2026-12-20,76");
        QTest::newRow("birthday the day after")
            << QByteArray("12/21/1950") << QByteArray("12/20/2026")
            << QByteArray("1950-12-21,2026-12-20,75");
        // 2027 - 1952 = 75, but on 28 February a birthday on the 29th has not been reached, so the
        // age is 74.
        QTest::newRow("leap day, no leap year")
            << QByteArray("02/29/1952") << QByteArray("02/28/2027")
            << QByteArray("1952-02-29,2027-02-28,74");
        QTest::newRow("born on the test day")
            << QByteArray("12/20/2026") << QByteArray("12/20/2026")
            << QByteArray("2026-12-20,2026-12-20,0");
        // Both dates are valid and are written as ISO dates; only the age, which would be
        // negative, stays empty.
        QTest::newRow("born after the test") << QByteArray("12/21/2026") << QByteArray("12/20/2026")
                                             << QByteArray("2026-12-21,2026-12-20,");
        // A text that is no date is kept as it was written instead of being dropped, and the age
        // needs both dates.
        QTest::newRow("no such day") << QByteArray("02/30/1950") << QByteArray("12/20/2026")
                                     << QByteArray("02/30/1950,2026-12-20,");
        QTest::newRow("year first") << QByteArray("1950/03/04") << QByteArray("2026/12/20")
                                    << QByteArray("1950/03/04,2026/12/20,");
        // A leading = or - could make a spreadsheet calculate the cell, so the CSV puts an
        // apostrophe before it.
        QTest::newRow("formula") << QByteArray("=1+1") << QByteArray("-3")
                                 << QByteArray("'=1+1,'-3,");
        QTest::newRow("empty") << QByteArray("") << QByteArray("") << QByteArray(",,");
    }
    void dates_and_age() {
        QFETCH(QByteArray, dob);
        QFETCH(QByteArray, test_date);
        QFETCH(QByteArray, fields);
        Patient p;
        p.dob = dob;
        p.test_date = test_date;
        put(dir_->filePath("s.ORV"), session(p, "A", "unaided", {}, {}));
        const Ran ran = run(dir_->path(), {"s.ORV"});
        QCOMPARE(ran.status, 0);
        // Row 0 is the header. value(1) gives an empty row if the record is missing, so the
        // comparison fails instead of reading past the list.
        const QList<QByteArray> row = records(ran.out, "\r\n").value(1).split(',');
        QCOMPARE(row.mid(3, 3).join(','), fields);
        // JSON lines: the same texts unguarded, the age a number or null.
        const QJsonObject record = json(run(dir_->path(), {"--format", "jsonl", "s.ORV"}).out);
        const QList<QByteArray> expected = fields.split(',');
        // The apostrophe belongs to the CSV only, so the expected text of such a row does not
        // apply to JSON.
        if (!expected[0].startsWith('\'')) {
            QCOMPARE(record["date_of_birth"].toString().toUtf8(), expected[0]);
        }
        // A member that is absent is undefined, not null. An unknown age must therefore be written
        // out as null.
        QCOMPARE(record["age_at_test"].isNull(), expected[2].isEmpty());
        if (!expected[2].isEmpty()) QCOMPARE(record["age_at_test"].toInt(), expected[2].toInt());
    }

    // The dictionary names the table's columns in order, for each set of options,
    // and its types hold for the values of a real table.
    void dictionary_describes_the_table_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("plain") << QStringList{};
        QTest::newRow("items") << QStringList{"--items"};
        QTest::newRow("pseudonymised items") << QStringList{"--items", "--pseudonymise", "key"};
    }
    void dictionary_describes_the_table() {
        QFETCH(QStringList, options);
        make_sessions();
        // Written for all three rows, though only the pseudonymised one reads it.
        put(dir_->filePath("key"), QByteArray(40, 'x'));
        const Ran ran = run(dir_->path(),
                            options + QStringList{"--dictionary", "dict.csv", "-o", "t.csv", "s"});
        QCOMPARE(ran.status, 0);
        const QList<QByteArray> dictionary = records(slurp(dir_->filePath("dict.csv")), "\r\n");
        QCOMPARE(dictionary.value(0), QByteArray("name,label,type,unit,allowed_values"));
        const QList<QByteArray> table = records(slurp(dir_->filePath("t.csv")), "\r\n");
        const QList<QByteArray> header = table.value(0).split(',');
        // The first line of the dictionary is its own header.
        QCOMPARE(dictionary.size() - 1, header.size());
        for (int c = 0; c < header.size(); ++c) {
            const QList<QByteArray> entry = dictionary[c + 1].split(',');
            QCOMPARE(entry[0], header[c]);
            // Counted from the end, because a label may hold commas and split into several pieces.
            // With the label "a, b" the entry has six pieces, and the type is still the third from
            // last, at index 3.
            const QByteArray type = entry.size() > 2 ? entry[entry.size() - 3] : "";
            QVERIFY2(QList<QByteArray>({"text", "integer", "number", "date"}).contains(type),
                     dictionary[c + 1].constData());
            // The sessions hold no commas, so a plain split finds the values.
            for (int r = 1; r < table.size(); ++r) {
                const QByteArray value = table[r].split(',').value(c);
                // An empty cell stands for a missing value and is allowed in a column of any type.
                if (value.isEmpty()) continue;
                bool ok = true;
                // Only integers and numbers are parsed; for text and date columns ok stays true.
                if (type == "integer") value.toLongLong(&ok);
                if (type == "number") value.toDouble(&ok);
                QVERIFY2(ok, (header[c] + " = " + value).constData());
            }
        }
        // Only the dictionary, without a PATH.
        const Ran alone = run(dir_->path(), {"--dictionary", "only.csv"});
        QCOMPARE(alone.status, 0);
        // Nothing on standard output: without a path no table is written, not even its header.
        QCOMPARE(alone.out, QByteArray());
        QVERIFY(slurp(dir_->filePath("only.csv")).startsWith("name,label,type,unit"));
    }

    // The README's pandas example reads the table with the dictionary's types:
    // each column gets the type its dictionary entry names, an invalid date is a
    // missing date, and the values are the table's.
    void pandas_reads_the_table_with_the_dictionary() {
        QProcess probe;
        // A fixed path, so that another Python earlier in PATH is not taken. A missing interpreter
        // and a missing pandas both end in the skip below.
        probe.start("/usr/bin/python3", {"-c", "import pandas"});
        if (!probe.waitForFinished(60000) || probe.exitCode() != 0) {
            QSKIP("Debian's python3 with pandas (python3-pandas) is not installed");
        }
        make_sessions();
        const Ran ran =
            run(dir_->path(), {"--items", "--dictionary", "dictionary.csv", "-o", "scores.csv",
                               "s/complete_b.ORV", "s/partial.ORV", "s/unaided_only.ORV"});
        QCOMPARE(ran.status, 0);
        QProcess python;
        python.setWorkingDirectory(dir_->path());
        // The script is given the README but not the tables, so dictionary.csv and scores.csv must
        // lie in its working directory under those names.
        python.start("/usr/bin/python3", {ORVEL_READ_WITH_PANDAS, ORVEL_README});
        QVERIFY(python.waitForFinished(120000));
        const QByteArray said = python.readAllStandardError();
        QVERIFY2(python.exitCode() == 0, said.constData());
        const QJsonObject read = json(python.readAllStandardOutput());

        const QMap<QString, QString> dtypes{{"text", "string"},
                                            {"integer", "Int64"},
                                            {"number", "float64"},
                                            {"date", "datetime64[ns]"}};
        const QList<QByteArray> dictionary =
            records(slurp(dir_->filePath("dictionary.csv")), "\r\n");
        QCOMPARE(read.size(), dictionary.size() - 1);
        for (const QByteArray& entry : dictionary.mid(1)) {
            const QList<QByteArray> fields = entry.split(',');
            const QString name = fields.first();
            const QString type = fields[fields.size() - 3];
            QCOMPARE(read.value(name).toObject().value("dtype").toString(), dtypes.value(type));
        }
        auto values = [&](const char* column) {
            QStringList list;
            // The script returns the cells as strings, in the order of the rows, which is the
            // order of the files given above.
            for (const QJsonValue& v : read.value(column).toObject().value("values").toArray()) {
                list.append(v.toString());
            }
            return list;
        };
        // The second session's 02/30/1950 stands in the CSV as text and becomes a missing date
        // when read.
        QCOMPARE(values("date_of_birth"),
                 (QStringList{"1950-03-04 00:00:00", "<NA>", "1950-03-04 00:00:00"}));
        QCOMPARE(values("age_at_test"), (QStringList{"76", "<NA>", "76"}));
        // Zero and missing differ: the partial session has an aided column without answers, while
        // the unaided-only session has no aided column to count.
        QCOMPARE(values("answered_aided"), (QStringList{"18", "0", "<NA>"}));
        // The CSV keeps the control characters that FHIR output turns into blanks. The literal is
        // split because B is a hexadecimal digit and "\x07B" would be read as one longer escape.
        QCOMPARE(values("last_name"), (QStringList{"Moreau",
                                                   "O\x07"
                                                   "Brien\t",
                                                   "Moreau"}));
        // A missing text is read as an empty string, unlike the "<NA>" of numbers and dates. "E"
        // is the last of ALL_B, brought back from its Form B position.
        QCOMPARE(values("aided_a18"), (QStringList{"E", "", ""}));
        // The same answers as the README's full_both row, given in Form B.
        QCOMPARE(values("unaided_better_than").value(2), QString("35.5"));
    }

    // Research ids: the HMAC-SHA-256 of the stated message under the key, stable
    // across runs, different under another key; names, clinician and date of birth
    // left out, the year of birth kept.
    void pseudonyms() {
        make_sessions();
        const QByteArray key_a =
            QByteArray::fromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
        // The file's raw bytes are the key, here 32 of them and not their hexadecimal text; the
        // expected ids below are computed from the same bytes.
        put(dir_->filePath("a.key"), key_a);
        put(dir_->filePath("b.key"), QByteArray(32, 'b'));
        const QStringList files{"s/complete_a.ORV", "s/empty.ORV"};
        const Ran first = run(dir_->path(), QStringList{"--pseudonymise", "a.key"} + files);
        const Ran again = run(dir_->path(), QStringList{"--pseudonymise", "a.key"} + files);
        const Ran other = run(dir_->path(), QStringList{"--pseudonymise", "b.key"} + files);
        QCOMPARE(first.status, 0);
        QCOMPARE(first.out, again.out);
        const QList<QByteArray> rows = records(first.out, "\r\n");
        QVERIFY(rows[0].startsWith("research_id,year_of_birth,test_date,age_at_test,gender,form,"));
        // Searches the whole output, so neither a column name nor a value of these may appear
        // anywhere in it.
        for (const char* word : {"last_name", "first_name", "date_of_birth", "clinician", "file",
                                 "Moreau", "Ana", "Osei", "1950-03-04"}) {
            QVERIFY2(!first.out.contains(word), word);
        }
        // Last name, first name and date of birth as the file has them, each after its length and
        // a colon. The lengths keep the borders apart: "Ab" with "c" gives "2:Ab1:c", "A" with
        // "bc" gives "1:A2:bc".
        const QByteArray message = "6:Moreau3:Ana10:03/04/1950";
        const QByteArray expected =
            QMessageAuthenticationCode::hash(message, key_a, QCryptographicHash::Sha256).toHex();
        // 64 hexadecimal digits of the SHA-256 value plus the six characters of ",1950,".
        QCOMPARE(rows[1].left(expected.size() + 6), expected + ",1950,");
        // A session without a patient gets an id too, made from three empty texts. Under one key
        // all such sessions share it.
        const QByteArray empty_id =
            QMessageAuthenticationCode::hash("0:0:0:", key_a, QCryptographicHash::Sha256).toHex();
        QVERIFY(rows[2].startsWith(empty_id + ","));
        const QList<QByteArray> other_rows = records(other.out, "\r\n");
        QVERIFY(other_rows[1].left(64) != rows[1].left(64));

        // FHIR: the research id as the Patient's identifier, no name, birth date
        // or author.
        const Ran fhir =
            run(dir_->path(), {"--format", "fhir", "--pseudonymise", "a.key", files[0]});
        const QJsonObject bundle = json(fhir.out);
        const QJsonObject patient = resource_of(bundle, "Patient");
        QCOMPARE(
            patient["identifier"].toArray().at(0).toObject().value("value").toString().toUtf8(),
            expected);
        QVERIFY(!patient.contains("name") && !patient.contains("birthDate"));
        QVERIFY(!resource_of(bundle, "QuestionnaireResponse").contains("author"));
        QVERIFY(!fhir.out.contains("Moreau") && !fhir.out.contains("Osei"));
        // Its ids cannot be linked to those of the identified output of the same file.
        const QJsonObject identified = json(run(dir_->path(), {"--format", "fhir", files[0]}).out);
        // An empty object would contain no id and let the checks below pass without testing
        // anything.
        QVERIFY(!identified.isEmpty());
        for (const QString& id : {bundle.value("id").toString(), patient.value("id").toString()}) {
            QVERIFY(!id.isEmpty());
            // Both runs read the same file, so ids made from its bytes alone would turn up here
            // again. Searching the whole text covers the ids of all resources, not just those of
            // the same kind.
            QVERIFY2(!QJsonDocument(identified).toJson().contains(id.toUtf8()), qPrintable(id));
        }
    }

    void usage_errors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        // Each expected text is only the start of the message after "orvel-score: ", so a row can
        // stop before a part that varies, such as the system's reason for an unreadable file.
        QTest::newRow("short key") << QStringList{"--pseudonymise", "short.key", "x"}
                                   << "the key file short.key holds 31 bytes; a key needs at "
                                      "least 32";
        QTest::newRow("missing key") << QStringList{"--pseudonymise", "none.key", "x"}
                                     << "cannot read the key file none.key: ";
        QTest::newRow("items in FHIR") << QStringList{"--format", "fhir", "--items", "x"}
                                       << "--items is for the csv and jsonl tables";
        QTest::newRow("dictionary in FHIR")
            << QStringList{"--format=fhir", "--dictionary", "d.csv", "x"}
            << "--dictionary is for the csv and jsonl tables";
        QTest::newRow("definitions with a path")
            << QStringList{"--fhir-definitions", "x"}
            << "--fhir-definitions takes no session file or folder";
        QTest::newRow("definitions as CSV") << QStringList{"--fhir-definitions", "--format", "csv"}
                                            << "--fhir-definitions writes FHIR";
        // Two spellings of one file that does not exist yet, so the program cannot find the clash
        // by comparing the arguments as text.
        QTest::newRow("dictionary is the table")
            << QStringList{"--dictionary", "t.csv", "-o", "./t.csv", "x"}
            << "--dictionary and -o name the same file";
        // The file x holds only "{}", too short for a key. That the message speaks of the clash
        // shows that this check comes before the key's length is judged.
        QTest::newRow("table over the key") << QStringList{"--pseudonymise", "x", "-o", "./x", "x"}
                                            << "'./x' is the key file of --pseudonymise";
        QTest::newRow("dictionary over the key")
            << QStringList{"--pseudonymise", "x", "--dictionary", "x"}
            << "'x' is the key file of --pseudonymise";
        QTest::newRow("dictionary over an input")
            << QStringList{"--dictionary", "x", "x"} << "--dictionary names 'x', which is to be";
        // A dictionary named like a session file is refused, although no such file exists yet.
        QTest::newRow("dictionary named like a session")
            << QStringList{"--dictionary", "d.ORV", "x"} << "the dictionary's file name 'd.ORV'";
    }
    void usage_errors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        put(dir_->filePath("x"), "{}");
        put(dir_->filePath("short.key"), QByteArray(31, 's'));
        const Ran ran = run(dir_->path(), arguments);
        QCOMPARE(ran.status, 2);
        QCOMPARE(ran.out, QByteArray());
        QVERIFY2(ran.err.startsWith(("orvel-score: " + said).toUtf8()), ran.err.constData());
        // The key is 31 times "s", so five in a row would come from its content; the file name
        // short.key has only one.
        QVERIFY(!ran.err.contains("sssss"));  // the key is never shown
        // Only the two files written above may remain: a refused command must not leave an empty
        // or half-written output behind.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), (QStringList{"short.key", "x"}));
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// Runs the tests without a graphical application, so no display is needed. The .moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestOrvelScoreResearch)
#include "test_orvel_score_research.moc"
