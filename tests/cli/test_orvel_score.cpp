// orvel-score run as the real program: which files it finds and in what order,
// the exact table it writes, its exit statuses and its conduct with odd files and
// outputs.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "orvel_score_run.h"

namespace {

using namespace orvel_score_test;

QStringList lines(const QByteArray& text) {
    QStringList all = QString::fromUtf8(text).split('\n');
    if (!all.isEmpty() && all.last().isEmpty()) all.removeLast();
    return all;
}

const QByteArray HEADER =
    "file,last_name,first_name,date_of_birth,test_date,age_at_test,gender,clinician,form,layout,"
    "test_type,answered_unaided,answered_aided,unaided,aided,benefit,unaided_better_than,"
    "aided_better_than,benefit_better_than,stored_scores,scored_by\r\n";

#define SCORED_BY "orvel-score " ORVEL_VERSION

QByteArray answers(std::initializer_list<const char*> given, int count = 18) {
    QByteArray text = "[";
    int i = 0;
    for (const char* answer : given) {
        if (i++ != 0) text += ",";
        text += QByteArray("\"") + answer + "\"";
    }
    for (; i < count; ++i) text += i == 0 ? "\"\"" : ",\"\"";
    return text + "]";
}

// A session in the file's shape, on one line.
QByteArray session(const QByteArray& patient, const QByteArray& config, const QByteArray& unaided,
                   const QByteArray& aided, const QByteArray& scores) {
    return "{\"app_name\":\"ORVEL Questionnaire\",\"publisher\":\"Vantelle\",\"patient\":{" +
           patient + "},\"config\":{" + config + "},\"responses_unaided\":" + unaided +
           ",\"responses_aided\":" + aided + ",\"scores\":{" + scores + "}}";
}

QByteArray patient(const QByteArray& last, const QByteArray& first = "Ana") {
    return "\"first_name\":\"" + first + "\",\"last_name\":\"" + last +
           "\",\"test_date\":\"12/20/2026\",\"dob\":\"03/04/1950\",\"age\":\"76\","
           "\"gender\":\"female\",\"clinician\":\"Dr. Osei\"";
}

QByteArray config(const QByteArray& form, const QByteArray& type) {
    return "\"form\":\"" + form + "\",\"layout\":\"paged\",\"test_type\":\"" + type + "\"";
}

QByteArray scores(const QByteArray& u, const QByteArray& a, const QByteArray& b) {
    return "\"global_unaided\":" + u + ",\"global_aided\":" + a + ",\"global_benefit\":" + b;
}

// The hand-checked folder: good files at several depths, a refused one, files of
// other names, not searched, a folder whose name has the session ending.
void make_fixture(const QString& root) {
    // Form A, both, the first three items: unaided G C A score 99 (item 1 is
    // reversed), 75, 99: 91.0, percentile 80 + 5/13 * 15 = 85.769..., figure 14.2.
    // Aided A E F score 1, 25, 12: 12.666..., percentile 5 + 2.666.../8 * 15 = 10.0,
    // figure 90.0. Benefit 78.333... is past the last anchor: 95, whole.
    put(root + "/a.ORV", session(patient("Moreau"), config("A", "both"), answers({"G", "C", "A"}),
                                 answers({"A", "E", "F"}),
                                 scores("91.0", "12.666666666666666", "78.33333333333333")));
    // Form B, unaided: sixteen D score 50 each way; "b" and "H" do not count.
    // Percentile 5 + 12/16 * 15 = 16.25; 100 - 16.25 = 83.75 goes to the even digit,
    // 83.8. The aided answers and the stored integer 50 (equal to 50.0) stand.
    put(root + "/a-2023/unaided_only.ORV",
        session(patient("Okafor", "Ben"), config("B", "unaided"),
                answers({"D", "D", "D", "D", "b", "D", "D", "D", "D", "D", "D", "H", "D", "D", "D",
                         "D", "D", "D"}),
                answers({"A", "A", "A"}), scores("50", "null", "null")));
    // Form A, both: unaided E F on normal items score 25 and 12, 18.5, below the
    // first anchor: 95, whole. Aided D D: 50.0, percentile 65 + 9/10 * 15 = 78.5,
    // figure 21.5. Benefit -31.5, below the first anchor: 5, whole. The unaided
    // score was edited by hand to 60.
    put(root + "/a/b/deep/hand_edited.orv",
        session(patient("-Smith"), config("A", "both"), answers({"", "E", "F"}),
                answers({"", "D", "D"}), scores("60", "50.0", "null")));
    // Form B, unaided, all B: twelve normal items at 87 and six reversed at 12,
    // 62.0; percentile 20 + 8/9 * 15 = 33.333..., figure 66.7. Nothing stored.
    put(root + "/a/absent.ORV",
        "{\"patient\":{\"last_name\":\"Nguyen\"},\"config\":{\"form\":\"B\",\"test_type\":"
        "\"unaided\"},\"responses_unaided\":" +
            answers({"B", "B", "B", "B", "B", "B", "B", "B", "B", "B", "B", "B", "B", "B", "B", "B",
                     "B", "B"}) +
            "}");
    put(root + "/a/broken.ORV", "{\"patient\": {");
    put(root + "/a/notes.txt", "not searched");
    put(root + "/a/backupORV", "not searched: no dot before the ending");
    // No form: nothing computes, the counts stand. No test date is stored.
    put(root + "/B.ORV",
        "{\"patient\":{\"last_name\":\"=HYPERLINK(\\\"http://x\\\")\"},\"config\":{\"form\":"
        "\"\",\"test_type\":\"both\"},\"responses_unaided\":" +
            answers({"A", "B"}) + ",\"responses_aided\":" + answers({"C"}) +
            ",\"scores\":{\"global_unaided\":null}}");
    put(root + "/folder.ORV/bom.ORV", "\xEF\xBB\xBF{}");
}

const QByteArray FIXTURE_CSV =
    HEADER +
    "root/B.ORV,\"'=HYPERLINK(\"\"http://x\"\")\",,,,,,,,,both,2,1,,,,,,,same," SCORED_BY
    "\r\n"
    "root/a-2023/unaided_only.ORV,Okafor,Ben,1950-03-04,2026-12-20,76,female,Dr. Osei,B,paged,"
    "unaided,16,,50.0,,,83.8,,,same," SCORED_BY
    "\r\n"
    "root/a.ORV,Moreau,Ana,1950-03-04,2026-12-20,76,female,Dr. Osei,A,paged,both,3,3,91.0,"
    "12.666666666666666,78.33333333333333,14.2,90.0,95,same," SCORED_BY
    "\r\n"
    "root/a/absent.ORV,Nguyen,,,,,,,B,,unaided,18,,62.0,,,66.7,,,absent," SCORED_BY
    "\r\n"
    "root/a/b/deep/hand_edited.orv,'-Smith,Ana,1950-03-04,2026-12-20,76,female,Dr. Osei,A,paged,"
    "both,2,2,18.5,50.0,-31.5,95,21.5,5,differ," SCORED_BY "\r\n";

const QByteArray FIXTURE_JSONL =
    "{\"file\":\"root/B.ORV\",\"last_name\":\"=HYPERLINK(\\\"http://x\\\")\",\"first_name\":\"\","
    "\"date_of_birth\":\"\",\"test_date\":\"\",\"age_at_test\":null,\"gender\":\"\",\"clinician\":"
    "\"\",\"form\":\"\","
    "\"layout\":\"\",\"test_type\":\"both\",\"answered_unaided\":2,\"answered_aided\":1,"
    "\"unaided\":null,\"aided\":null,\"benefit\":null,\"unaided_better_than\":null,"
    "\"aided_better_than\":null,\"benefit_better_than\":null,\"stored_scores\":\"same\",\"scored_"
    "by\":\"" SCORED_BY
    "\"}\n"
    "{\"file\":\"root/a-2023/unaided_only.ORV\",\"last_name\":\"Okafor\",\"first_name\":\"Ben\","
    "\"date_of_birth\":\"1950-03-04\",\"test_date\":\"2026-12-20\",\"age_at_test\":76,\"gender\":"
    "\"female\","
    "\"clinician\":\"Dr. Osei\",\"form\":\"B\",\"layout\":\"paged\",\"test_type\":\"unaided\","
    "\"answered_unaided\":16,\"answered_aided\":null,\"unaided\":50.0,\"aided\":null,"
    "\"benefit\":null,\"unaided_better_than\":83.8,\"aided_better_than\":null,"
    "\"benefit_better_than\":null,\"stored_scores\":\"same\",\"scored_by\":\"" SCORED_BY
    "\"}\n"
    "{\"file\":\"root/a.ORV\",\"last_name\":\"Moreau\",\"first_name\":\"Ana\","
    "\"date_of_birth\":\"1950-03-04\",\"test_date\":\"2026-12-20\",\"age_at_test\":76,\"gender\":"
    "\"female\","
    "\"clinician\":\"Dr. Osei\",\"form\":\"A\",\"layout\":\"paged\",\"test_type\":\"both\","
    "\"answered_unaided\":3,\"answered_aided\":3,\"unaided\":91.0,\"aided\":12.666666666666666,"
    "\"benefit\":78.33333333333333,\"unaided_better_than\":14.2,\"aided_better_than\":90.0,"
    "\"benefit_better_than\":95,\"stored_scores\":\"same\",\"scored_by\":\"" SCORED_BY
    "\"}\n"
    "{\"file\":\"root/a/absent.ORV\",\"last_name\":\"Nguyen\",\"first_name\":\"\","
    "\"date_of_birth\":\"\",\"test_date\":\"\",\"age_at_test\":null,\"gender\":\"\",\"clinician\":"
    "\"\",\"form\":\"B\","
    "\"layout\":\"\",\"test_type\":\"unaided\",\"answered_unaided\":18,\"answered_aided\":null,"
    "\"unaided\":62.0,\"aided\":null,\"benefit\":null,\"unaided_better_than\":66.7,"
    "\"aided_better_than\":null,\"benefit_better_than\":null,\"stored_scores\":\"absent\",\"scored_"
    "by\":\"" SCORED_BY
    "\"}\n"
    "{\"file\":\"root/a/b/deep/hand_edited.orv\",\"last_name\":\"-Smith\",\"first_name\":\"Ana\","
    "\"date_of_birth\":\"1950-03-04\",\"test_date\":\"2026-12-20\",\"age_at_test\":76,\"gender\":"
    "\"female\","
    "\"clinician\":\"Dr. Osei\",\"form\":\"A\",\"layout\":\"paged\",\"test_type\":\"both\","
    "\"answered_unaided\":2,\"answered_aided\":2,\"unaided\":18.5,\"aided\":50.0,"
    "\"benefit\":-31.5,\"unaided_better_than\":95,\"aided_better_than\":21.5,"
    "\"benefit_better_than\":5,\"stored_scores\":\"differ\",\"scored_by\":\"" SCORED_BY "\"}\n";

// The refused files' lines, in the order of their paths; the reasons are the
// reader's own.
void check_refusals(const QByteArray& err) {
    const QStringList said = lines(err);
    QCOMPARE(said.size(), 2);
    QVERIFY2(said[0].startsWith("root/a/broken.ORV: The file "), qPrintable(said[0]));
    QVERIFY2(said[1].startsWith("root/folder.ORV/bom.ORV: The file begins with a byte-order mark"),
             qPrintable(said[1]));
}

}  // namespace

class TestOrvelScore : public QObject {
    Q_OBJECT

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void scores_a_folder_into_csv() {
        make_fixture(dir_->filePath("root"));
        const Ran ran = run(dir_->path(), {"root"});
        QCOMPARE(ran.out, FIXTURE_CSV);
        check_refusals(ran.err);
        QCOMPARE(ran.status, 1);
    }

    void scores_a_folder_into_json_lines() {
        make_fixture(dir_->filePath("root"));
        const Ran ran = run(dir_->path(), {"--format", "jsonl", "root/"});
        QCOMPARE(ran.out, FIXTURE_JSONL);
        check_refusals(ran.err);
        QCOMPARE(ran.status, 1);
    }

    // One type to a column, as a typed reader (pandas, jq, a database) wants it: a
    // text is a string, empty when the file holds none; a count, score or figure is
    // a number, or null where there is none.
    void json_lines_keep_one_type_per_column() {
        make_fixture(dir_->filePath("root"));
        const Ran ran = run(dir_->path(), {"--format", "jsonl", "root"});
        const QStringList columns = QString::fromUtf8(HEADER).trimmed().split(',');
        const QStringList texts = {"file",      "last_name", "first_name",    "date_of_birth",
                                   "test_date", "gender",    "clinician",     "form",
                                   "layout",    "test_type", "stored_scores", "scored_by"};
        int empty_texts = 0;
        int nulls = 0;
        for (const QString& line : lines(ran.out)) {
            QJsonParseError error{};
            const QJsonObject record = QJsonDocument::fromJson(line.toUtf8(), &error).object();
            QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(line));
            QCOMPARE(record.keys().size(), columns.size());
            for (const QString& column : columns) {
                const QJsonValue value = record.value(column);
                const QString what = column + " in " + line;
                if (texts.contains(column)) {
                    QVERIFY2(value.isString(), qPrintable(what));
                    empty_texts += value.toString().isEmpty() ? 1 : 0;
                } else {
                    QVERIFY2(value.isDouble() || value.isNull(), qPrintable(what));
                    nulls += value.isNull() ? 1 : 0;
                }
            }
        }
        QCOMPARE(lines(ran.out).size(), 5);
        QVERIFY(empty_texts > 0);  // B.ORV and absent.ORV store no test date, among others
        QVERIFY(nulls > 0);
    }

    void writes_the_same_table_to_a_file() {
        make_fixture(dir_->filePath("root"));
        put(dir_->filePath("scores.csv"), "an earlier table");
        const Ran ran = run(dir_->path(), {"-o", "scores.csv", "root"});
        QCOMPARE(ran.out, QByteArray());
        QCOMPARE(ran.status, 1);
        QCOMPARE(slurp(dir_->filePath("scores.csv")), FIXTURE_CSV);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"scores.csv"});
    }

    // Files named on the command line are read whatever their names end in, in
    // the order given, and a missing one is said and counted.
    void named_files_in_the_order_given() {
        make_fixture(dir_->filePath("root"));
        QVERIFY(QFile::copy(dir_->filePath("root/a.ORV"), dir_->filePath("saved.json")));
        const Ran ran =
            run(dir_->path(), {"saved.json", "missing.ORV", "root/a-2023/unaided_only.ORV"});
        const QStringList rows = lines(ran.out);
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[1].startsWith("saved.json,Moreau,"));
        QVERIFY(rows[2].startsWith("root/a-2023/unaided_only.ORV,Okafor,"));
        QCOMPARE(ran.err, QByteArray("missing.ORV: No such file or directory\n"));
        QCOMPARE(ran.status, 1);
    }

    void all_read_is_status_zero() {
        make_fixture(dir_->filePath("root"));
        const Ran ran = run(dir_->path(), {"root/a.ORV", "root/a-2023"});
        QCOMPARE(lines(ran.out).size(), 3);
        QCOMPARE(ran.err, QByteArray());
        QCOMPARE(ran.status, 0);
    }

    void usage_errors_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("no path") << QStringList{} << "no session file or folder is named";
        QTest::newRow("unknown option") << QStringList{"--fast", "x"} << "unknown option '--fast'";
        QTest::newRow("jobs zero") << QStringList{"--jobs", "0", "x"} << "--jobs must be";
        QTest::newRow("jobs not a number") << QStringList{"--jobs=two", "x"} << "--jobs must be";
        QTest::newRow("jobs too many") << QStringList{"-j", "100000", "x"} << "--jobs must be";
        QTest::newRow("format") << QStringList{"--format", "xlsx", "x"}
                                << "--format must be csv, jsonl or fhir";
        QTest::newRow("value missing") << QStringList{"x", "-o"} << "option '-o' needs a value";
        QTest::newRow("output twice")
            << QStringList{"-o", "a.csv", "-ob.csv", "x"} << "-o is given twice";
        QTest::newRow("output named like a session")
            << QStringList{"-o", "Moreau.orv", "x"}
            << "the table's file name 'Moreau.orv' ends in .ORV";
    }
    void usage_errors() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        put(dir_->filePath("x"), "{}");
        const Ran ran = run(dir_->path(), arguments);
        QCOMPARE(ran.status, 2);
        QCOMPARE(ran.out, QByteArray());
        const QStringList err = lines(ran.err);
        QCOMPARE(err.size(), 2);
        QVERIFY2(err[0].startsWith("orvel-score: " + said), qPrintable(err[0]));
        QCOMPARE(err[1], QString("Try 'orvel-score --help' for more information."));
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"x"});
    }

    void help_and_version() {
        const Ran help = run(dir_->path(), {"--help"});
        QCOMPARE(help.status, 0);
        QVERIFY(
            help.out.startsWith("Usage: orvel-score [-o FILE] [--format csv|jsonl|fhir] "
                                "[--jobs N] [--items]\n"));
        QVERIFY(help.out.contains("stored 50 equals a computed 50.0"));
        QVERIFY(help.out.contains("apostrophe"));
        const Ran version = run(dir_->path(), {"--version"});
        QCOMPARE(version.status, 0);
        QVERIFY(version.out.startsWith("orvel-score "));
    }

    // The default jobs for the cores that the program may run on: one per core, and
    // two fewer on more than eight, for the threads that read the folders. Cores
    // beyond this machine's are left out.
    void default_jobs_data() {
        QTest::addColumn<int>("cores");
        QTest::addColumn<int>("jobs");
        for (const auto& [cores, jobs] :
             {std::pair{1, 1}, {2, 2}, {4, 4}, {8, 8}, {9, 7}, {15, 13}, {16, 14}}) {
            QTest::addRow("%d cores", cores) << cores << jobs;
        }
    }

    void default_jobs() {
        QFETCH(int, cores);
        QFETCH(int, jobs);
        cpu_set_t mine;
        CPU_ZERO(&mine);
        QCOMPARE(::sched_getaffinity(0, sizeof mine, &mine), 0);
        if (CPU_COUNT(&mine) < cores) QSKIP("this machine has fewer cores");
        const Ran help = run(dir_->path(), {"--help"}, [mine, cores] {
            cpu_set_t some;
            CPU_ZERO(&some);
            int taken = 0;
            for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
                if (!CPU_ISSET(cpu, &mine)) continue;
                CPU_SET(cpu, &some);
                ++taken;
            }
            if (::sched_setaffinity(0, sizeof some, &some) != 0) _exit(99);
        });
        QCOMPARE(help.status, 0);
        QVERIFY2(help.out.contains(QByteArray("read at once (default: ") +
                                   QByteArray::number(jobs) + ": one per"),
                 help.out.constData());
    }

    // The table cannot be written: status 2, one line, and no file left behind.
    void unwritable_output_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("said");
        QTest::newRow("file too large") << "limit"
                                        << "cannot write the table to scores.csv: ";
        QTest::newRow("missing folder") << "folder"
                                        << "cannot write the table to none/s.csv: ";
        QTest::newRow("output full") << "full"
                                     << "cannot write the table to standard output: No space";
        QTest::newRow("output closed") << "closed"
                                       << "cannot write the table: standard output is closed";
        QTest::newRow("reader gone") << "pipe"
                                     << "cannot write the table to standard output: Broken pipe";
    }
    void unwritable_output() {
        QFETCH(QString, how);
        QFETCH(QString, said);
        make_fixture(dir_->filePath("root"));
        put(dir_->filePath("scores.csv"), "an earlier table");
        QStringList arguments{"root"};
        std::function<void()> in_child;
        if (how == "limit") {
            arguments = QStringList{"-o", "scores.csv", "root"};
            in_child = [] {
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit limit{100, 100};
                setrlimit(RLIMIT_FSIZE, &limit);
            };
        } else if (how == "folder") {
            arguments = QStringList{"-o", "none/s.csv", "root"};
        } else if (how == "full") {
            in_child = [] {
                const int full = open("/dev/full", O_WRONLY);
                dup2(full, STDOUT_FILENO);
            };
        } else if (how == "closed") {
            in_child = [] { close(STDOUT_FILENO); };
        } else if (how == "pipe") {
            in_child = [] {
                int ends[2];
                if (pipe(ends) != 0) _exit(98);
                close(ends[0]);
                dup2(ends[1], STDOUT_FILENO);
            };
        }
        const Ran ran = run(dir_->path(), arguments, in_child);
        QCOMPARE(ran.status, 2);
        const QStringList err = lines(ran.err);
        QVERIFY2(!err.isEmpty() && err.last().startsWith("orvel-score: " + said),
                 ran.err.constData());
        QCOMPARE(err.filter("orvel-score:").size(), 1);
        QCOMPARE(slurp(dir_->filePath("scores.csv")), QByteArray("an earlier table"));
        QCOMPARE(QDir(dir_->path())
                     .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
                 (QStringList{"root", "scores.csv"}));
    }

    // Interrupted while it writes -o, the program removes its unfinished file.
    // The table never replaces what it is made from: an -o that is an input (by
    // name, through a link, as a hard link) or lies inside an input folder is
    // refused, with status 2 and nothing written.
    void output_over_an_input_is_refused_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QString>("said");
        const QString same = "is the input";
        const QString inside = "lies inside the folder";
        QTest::newRow("the same file") << "b.json" << QStringList{"root", "b.json"} << same;
        QTest::newRow("through a link") << "link.csv" << QStringList{"b.json"} << same;
        QTest::newRow("a hard link") << "hard.csv" << QStringList{"b.json"} << same;
        QTest::newRow("in an input folder") << "root/scores.csv" << QStringList{"root"} << inside;
        QTest::newRow("deeper in it") << "root/a-2023/scores.csv" << QStringList{"root"} << inside;
        QTest::newRow("in the working folder, given as .")
            << "scores.csv" << QStringList{"."} << inside;
        QTest::newRow("the folder named through a link")
            << "root/scores.csv" << QStringList{"root-link"} << inside;
        QTest::newRow("a link into the folder") << "into.csv" << QStringList{"root"} << inside;
    }
    void output_over_an_input_is_refused() {
        QFETCH(QString, output);
        QFETCH(QStringList, inputs);
        QFETCH(QString, said);
        const QDir top(dir_->path());
        make_fixture(top.filePath("root"));
        QVERIFY(QFile::copy(top.filePath("root/a.ORV"), top.filePath("b.json")));
        QVERIFY(QFile::link("b.json", top.filePath("link.csv")));
        QCOMPARE(link(QFile::encodeName(top.filePath("b.json")).constData(),
                      QFile::encodeName(top.filePath("hard.csv")).constData()),
                 0);
        QVERIFY(QFile::link("root", top.filePath("root-link")));
        QVERIFY(QFile::link("root/new.csv", top.filePath("into.csv")));
        const auto everything = [&] {
            QStringList found;
            QDirIterator it(top.path(),
                            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                const QByteArray bytes = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly)
                                             ? file.readAll()
                                             : "";
                found << top.relativeFilePath(path) + " " + QString::number(qHash(bytes));
            }
            found.sort();
            return found;
        };
        const QStringList before = everything();
        const Ran ran = run(top.path(), QStringList{"-o", output} + inputs);
        QCOMPARE(ran.status, 2);
        QCOMPARE(ran.out, QByteArray());
        QVERIFY2(ran.err.startsWith("orvel-score: the table's file " + output.toUtf8() + " " +
                                    said.toUtf8()),
                 ran.err.constData());
        QVERIFY2(ran.err.endsWith("nothing was written\n"), ran.err.constData());
        QCOMPARE(everything(), before);
    }

    void interrupted_run_leaves_no_file() {
        put(dir_->filePath("scores.csv"), "an earlier table");
        for (int i = 0; i < 2000; ++i) put(dir_->filePath(QString("in/s%1.ORV").arg(i)), "{");
        // Standard error is a pipe read only at the end: the refusals fill it, and
        // the run waits there with its file unfinished.
        int err[2];
        QCOMPARE(pipe(err), 0);
        QProcess process;
        process.setWorkingDirectory(dir_->path());
        process.setChildProcessModifier([&] { dup2(err[1], STDERR_FILENO); });
        process.start(ORVEL_SCORE_PROGRAM, {"-o", "scores.csv", "in"});
        QVERIFY(process.waitForStarted());
        close(err[1]);
        const QDir dir(dir_->path());
        QTRY_COMPARE_WITH_TIMEOUT(dir.entryList({"*.orvel-tmp"}, QDir::Files | QDir::Hidden).size(),
                                  qsizetype(1), 10000);
        kill(static_cast<pid_t>(process.processId()), SIGINT);
        char buffer[65536];
        while (read(err[0], buffer, sizeof buffer) > 0) {
        }
        close(err[0]);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList{"scores.csv"});
        QCOMPARE(slurp(dir_->filePath("scores.csv")), QByteArray("an earlier table"));
    }

    void formula_guard_data() {
        QTest::addColumn<QByteArray>("name");   // as the JSON text holds it
        QTest::addColumn<QByteArray>("field");  // as the CSV holds it
        QTest::newRow("equals") << QByteArray("=1+2") << QByteArray("'=1+2");
        QTest::newRow("plus") << QByteArray("+31 20 555") << QByteArray("'+31 20 555");
        QTest::newRow("minus") << QByteArray("-2") << QByteArray("'-2");
        QTest::newRow("at") << QByteArray("@SUM(A1)") << QByteArray("'@SUM(A1)");
        QTest::newRow("tab") << QByteArray("\\tx") << QByteArray("'\tx");
        QTest::newRow("carriage return") << QByteArray("\\rx") << QByteArray("\"'\rx\"");
        QTest::newRow("quoted") << QByteArray("=A1,\\\"B\\\"") << QByteArray("\"'=A1,\"\"B\"\"\"");
        QTest::newRow("inside") << QByteArray("a=b") << QByteArray("a=b");
        // A spreadsheet that trims the white space in front still sees the formula.
        QTest::newRow("after a blank") << QByteArray(" =x") << QByteArray("' =x");
        QTest::newRow("after blanks and a tab") << QByteArray("  \\t+1") << QByteArray("'  \t+1");
        QTest::newRow("after a no-break space")
            << QByteArray("\xC2\xA0@SUM(A1)") << QByteArray("'\xC2\xA0@SUM(A1)");
        QTest::newRow("after a line feed") << QByteArray("\\n-2") << QByteArray("\"'\n-2\"");
        QTest::newRow("blanks before text") << QByteArray("  Smith") << QByteArray("  Smith");
        QTest::newRow("blanks only") << QByteArray("  ") << QByteArray("  ");
        QTest::newRow("comma") << QByteArray("Smith, Jr.") << QByteArray("\"Smith, Jr.\"");
        QTest::newRow("line feed") << QByteArray("a\\nb") << QByteArray("\"a\nb\"");
    }
    void formula_guard() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, field);
        put(dir_->filePath("s.ORV"), "{\"patient\":{\"clinician\":\"" + name +
                                         "\",\"test_date\":\"\"},\"config\":{\"form\":\"\"}}");
        const Ran ran = run(dir_->path(), {"s.ORV"});
        QCOMPARE(ran.status, 0);
        QCOMPARE(ran.out, HEADER + "s.ORV,,,,,,," + field + ",,,,0,,,,,,,,same," SCORED_BY "\r\n");
        // JSON lines hold the value as it is.
        const Ran json = run(dir_->path(), {"--format", "jsonl", "s.ORV"});
        QVERIFY2(json.out.contains("\"clinician\":\"" + name + "\""), json.out.constData());
    }

    // A field is quoted when it holds a comma, a quote, a carriage return or a line
    // feed, wherever the byte lies: at every place in texts of 1 to 20 bytes, so
    // before, in and after each eight bytes of the field, and beside bytes that
    // are no such byte (blanks, a tab, a control character, a no-break space, the
    // bytes just below and above the four). Each field as RFC 4180 has it.
    void quoting_at_every_place() {
        const std::string bytes[] = {",", "\"", "\r",   "\n", " ", "!",
                                     "#", "\t", "\x01", "+",  "-", "\xC2\xA0"};
        QByteArray expected = HEADER;
        int count = 0;
        for (const std::string& byte : bytes) {
            for (std::size_t length = byte.size(); length <= 20; ++length) {
                for (std::size_t at = 0; at + byte.size() <= length; ++at) {
                    // In front these four make a formula guard (formula_guard).
                    if (at == 0 &&
                        std::string_view("\t\r+-").find(byte) != std::string_view::npos) {
                        continue;
                    }
                    const std::string text =
                        std::string(at, 'x') + byte + std::string(length - at - byte.size(), 'y');
                    std::string json;  // the text as a JSON string's body
                    for (const char c : text) {
                        if (c == '"') {
                            json += "\\\"";
                        } else if (static_cast<unsigned char>(c) < 0x20) {
                            char escape[8];
                            std::snprintf(escape, sizeof escape, "\\u%04x", c);
                            json += escape;
                        } else {
                            json += c;
                        }
                    }
                    std::string field = text;
                    if (text.find_first_of(",\"\r\n") != std::string::npos) {
                        field = "\"";
                        for (const char c : text)
                            field += c == '"' ? std::string("\"\"") : std::string(1, c);
                        field += "\"";
                    }
                    const QByteArray name =
                        QByteArray("q/") + QByteArray::number(10000 + count++) + ".ORV";
                    put(dir_->filePath(QString::fromLatin1(name)),
                        "{\"patient\":{\"clinician\":\"" + QByteArray::fromStdString(json) +
                            "\",\"test_date\":\"\"},\"config\":{\"form\":\"\"}}");
                    expected += name + ",,,,,,," + QByteArray::fromStdString(field) +
                                ",,,,0,,,,,,,,same," SCORED_BY "\r\n";
                }
            }
        }
        const Ran ran = run(dir_->path(), {"q"});
        QCOMPARE(ran.status, 0);
        QCOMPARE(ran.out, expected);
    }

    // Bytes of a path that are not UTF-8 are written as U+FFFD, on both outputs.
    void path_that_is_not_utf8() {
        QVERIFY(QDir(dir_->path()).mkdir("in"));
        const std::string path =
            QFile::encodeName(dir_->filePath("in")).toStdString() + "/caf\xE9.ORV";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(write(fd, "{}", 2), ssize_t(2));
        close(fd);
        const Ran ran = run(dir_->path(), {"in"});
        QCOMPARE(ran.status, 0);
        QVERIFY(ran.out.startsWith(HEADER + "in/caf\xEF\xBF\xBD.ORV,"));
        const Ran json = run(dir_->path(), {"--format=jsonl", "in"});
        QVERIFY(json.out.startsWith("{\"file\":\"in/caf\xEF\xBF\xBD.ORV\","));
        QCOMPARE(unlink(path.c_str()), 0);  // a name QDir cannot remove
    }

    // A named pipe no one writes to, among the files and named on its own: refused
    // at once, never waited on.
    void named_pipe_does_not_hang() {
        make_fixture(dir_->filePath("root"));
        const std::string fifo = QFile::encodeName(dir_->filePath("root/a/pipe.ORV")).toStdString();
        QCOMPARE(mkfifo(fifo.c_str(), 0600), 0);
        const Ran ran = run(dir_->path(), {"root", "root/a/pipe.ORV"});
        QCOMPARE(ran.status, 1);
        QCOMPARE(ran.out, FIXTURE_CSV);
        const QStringList err = lines(ran.err);
        QCOMPARE(err.size(), 4);
        QVERIFY(err[1].startsWith("root/a/pipe.ORV: This is a named pipe"));
        QVERIFY(err[3].startsWith("root/a/pipe.ORV: This is a named pipe"));
    }

    // An answer list longer than the form is refused, in the words Open uses.
    void answers_past_the_form_are_refused() {
        put(dir_->filePath("long/aided.ORV"),
            session(patient("Moreau"), config("A", "both"), answers({"A"}), answers({"B"}, 19),
                    scores("null", "null", "null")));
        put(dir_->filePath("long/unaided.ORV"),
            session(patient("Lind"), config("B", "unaided"), answers({"C"}, 25), answers({}),
                    scores("null", "null", "null")));
        put(dir_->filePath("long/fits.ORV"),
            session(patient("Ng"), config("A", "unaided"), answers({"D"}, 18), answers({}, 3),
                    scores("null", "null", "null")));
        const Ran ran = run(dir_->path(), {"long"});
        QCOMPARE(ran.status, 1);
        QCOMPARE(lines(ran.out).size(), 2);
        QVERIFY(lines(ran.out)[1].startsWith("long/fits.ORV,Ng,"));
        QCOMPARE(lines(ran.err),
                 QStringList({"long/aided.ORV: The file is not an ORVEL session: "
                              "\"responses_aided\" holds 19 answers, where a session has at "
                              "most 18, one for each item.",
                              "long/unaided.ORV: The file is not an ORVEL session: "
                              "\"responses_unaided\" holds 25 answers, where a session has at "
                              "most 18, one for each item."}));
    }

    // A folder with more files than the walk takes from a folder at once is read
    // in several passes: every file once, in order, subfolders in their place.
    void large_folder_in_order() {
        QVERIFY(QDir(dir_->path()).mkpath("big/s10000"));
        put(dir_->filePath("big/s10000/inner.ORV"), "{}");
        const int count = 20000;
        for (int i = 0; i < count; ++i) {
            const std::string path =
                QFile::encodeName(dir_->filePath(QString("big/s%1.ORV").arg(i * 7919 % count)))
                    .toStdString();
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(write(fd, "{}", 2), ssize_t(2));
            close(fd);
        }
        const Ran ran = run(dir_->path(), {"big"});
        QCOMPARE(ran.status, 0);
        QStringList files;
        for (const QString& row : lines(ran.out).mid(1)) files << row.section(',', 0, 0);
        QCOMPARE(files.size(), count + 1);
        QStringList sorted = files;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        QCOMPARE(files, sorted);
        QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), count + 1);
        // "big/s10000.ORV" < "big/s10000/inner.ORV" < "big/s10001.ORV"
        const int inner = int(files.indexOf("big/s10000/inner.ORV"));
        QCOMPARE(files[inner - 1], QString("big/s10000.ORV"));
        QCOMPARE(files[inner + 1], QString("big/s10001.ORV"));
    }

    // With many jobs, folders are read side by side ahead of the walk; the files
    // still come in the byte order of their whole paths, however the names sort
    // against "/" ("a-b" before "a/s.ORV", "a0" after it), at every depth, path
    // after path as given, and the same as with one job.
    void folders_read_side_by_side_keep_their_order() {
        const QStringList names = {"a", "a-b", "a0", "a.ORV", "b"};
        std::function<void(const QString&, int)> grow = [&](const QString& at, int depth) {
            put(dir_->filePath(at + "/s.ORV"), "{}");
            put(dir_->filePath(at + "/a.orv"), "{}");
            if (depth == 0) return;
            for (const QString& name : names) grow(at + "/" + name, depth - 1);
        };
        grow("tree", 3);
        for (int i = 0; i < 300; ++i) put(dir_->filePath(QString("wide/%1/s.ORV").arg(i)), "{}");
        const QStringList roots = {"tree", "wide", "tree/a"};

        QStringList expected;
        for (const QString& root : roots) {
            QStringList found;
            QDirIterator it(dir_->filePath(root), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = QDir(dir_->path()).relativeFilePath(it.next());
                if (path.endsWith(".ORV", Qt::CaseInsensitive)) found << path;
            }
            std::sort(found.begin(), found.end(),
                      [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
            expected += found;
        }
        QCOMPARE(expected.size(), 2 * 156 + 300 + 2 * 31);

        for (const char* jobs : {"1", "12"}) {
            const Ran ran = run(dir_->path(), QStringList{"--jobs", jobs} + roots);
            QCOMPARE(ran.status, 0);
            QCOMPARE(ran.err, QByteArray());
            QStringList files;
            for (const QString& row : lines(ran.out).mid(1)) files << row.section(',', 0, 0);
            QCOMPARE(files, expected);
        }
    }

    // Names that begin alike for eight or sixteen bytes and more, or are shorter,
    // files and folders among them, still come in the byte order of whole paths:
    // the order does not stop at the first bytes of the names.
    void names_that_begin_alike_keep_their_order() {
        const QStringList names = {"sixteen-bytes-ab.ORV",
                                   "sixteen-bytes-ab/s.ORV",
                                   "sixteen-bytes-ab-/s.ORV",
                                   "sixteen-bytes-abc.ORV",
                                   "sixteen-bytes-aa.ORV",
                                   "sixteen-bytes-a.ORV",
                                   "sixteen-bytes-ab-and-more-z.ORV",
                                   "sixteen-bytes-ab-and-more-a.ORV",
                                   "sixteen-bytes-ab-and-more-a/s.ORV",
                                   "eight-by.ORV",
                                   "eight-by/s.ORV",
                                   "eight-byz.ORV",
                                   "eight-b.ORV",
                                   "e.ORV"};
        for (const QString& name : names) put(dir_->filePath("alike/" + name), "{}");
        QStringList expected;
        for (const QString& name : names) expected << "alike/" + name;
        std::sort(expected.begin(), expected.end(),
                  [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
        for (const char* jobs : {"1", "12"}) {
            const Ran ran = run(dir_->path(), {"--jobs", jobs, "alike"});
            QCOMPARE(ran.status, 0);
            QStringList files;
            for (const QString& row : lines(ran.out).mid(1)) files << row.section(',', 0, 0);
            QCOMPARE(files, expected);
        }
    }

    // A worker reads its files into one buffer: a short file read after a long one
    // is read alone, with nothing of the longer file after it, in every format.
    void a_short_file_after_a_long_one_is_read_alone() {
        const QByteArray answered = answers({"A", "B"});
        const QByteArray none = scores("null", "null", "null");
        put(dir_->filePath("kept/a.ORV"),
            session(patient(QByteArray(3000, 'L')), config("A", "unaided"), answered, answered,
                    none) +
                QByteArray(2000, ' '));
        put(dir_->filePath("kept/b.ORV"),
            session(patient("Short"), config("A", "unaided"), answered, answered, none));
        for (const char* format : {"csv", "jsonl", "fhir"}) {
            const Ran ran = run(dir_->path(), {"--jobs", "1", "--format", format, "kept"});
            QCOMPARE(ran.err, QByteArray());
            QCOMPARE(ran.status, 0);
            QVERIFY(ran.out.contains("Short"));
        }
    }

    // A run that its output stops while folders are still being read ahead of the
    // walk ends at once, with its one line, whatever the threads were doing.
    void stopped_while_folders_are_read_ahead() {
        const QByteArray name(150, 'n');
        for (int folder = 0; folder < 400; ++folder) {
            for (int file = 0; file < 4; ++file) {
                put(dir_->filePath(
                        QString("tree/%1/%2/%3.ORV").arg(folder % 20).arg(folder).arg(file)),
                    session(patient(name), config("A", "both"), answers({"A"}), answers({"B"}),
                            scores("null", "null", "null")));
            }
        }
        const Ran ran = run(dir_->path(), {"--jobs", "12", "tree"}, [] {
            const int full = open("/dev/full", O_WRONLY);
            dup2(full, STDOUT_FILENO);
        });
        QCOMPARE(ran.status, 2);
        QCOMPARE(lines(ran.err),
                 QStringList{"orvel-score: cannot write the table to standard output: No space "
                             "left on device"});
    }

    // Where the system allows fewer threads than there are jobs, the run goes on with
    // those it could start and writes the whole table; where it cannot start the walk
    // and one worker, it says so and ends with status 2, leaving no table behind.
    // The limit on threads is that of a user id of the test's own (as root only).
    void fewer_threads_than_jobs_data() {
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("status");
        QTest::newRow("room for the walk and one worker") << 3 << 0;
        QTest::newRow("room for the walk only") << 2 << 2;
        QTest::newRow("no room for the walk") << 1 << 2;
    }
    void fewer_threads_than_jobs() {
        QFETCH(int, threads);
        QFETCH(int, status);
        if (geteuid() != 0) QSKIP("Needs root, to run the program as another user.");
#if defined(__SANITIZE_ADDRESS__)
        // The leak checker starts a thread of its own as the program ends.
        if (threads < 2) QSKIP("The sanitized program needs a thread of its own at exit.");
#endif
        // More sessions than three jobs hold in hand (1,024), so that the walk cannot
        // find them all and end before the workers start: a walk that has ended
        // leaves its thread's room to a worker.
        const QByteArray text = session(patient("Okafor"), config("A", "both"), "[]", "[]",
                                        scores("null", "null", "null"));
        for (int i = 0; i < 2000; ++i) {
            put(dir_->filePath(QString("many/%1/s%2.ORV").arg(i % 30, 2, 10, QChar('0')).arg(i)),
                text);
        }
        QVERIFY(QFile::setPermissions(
            dir_->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadOther | QFileDevice::WriteOther |
                              QFileDevice::ExeOther));
        const Ran all = run(dir_->path(), {"--jobs", "3", "many"});
        QCOMPARE(all.status, 0);
        QCOMPARE(lines(all.out).size(), 2001);  // the heading and a row for each
        const Ran ran = run(dir_->path(), {"--jobs", "3", "-o", "table.csv", "many"}, [threads] {
            const rlimit limit{rlim_t(threads), rlim_t(threads)};
            if (setgroups(0, nullptr) != 0 || setgid(64999) != 0 ||
                setrlimit(RLIMIT_NPROC, &limit) != 0 || setuid(64999) != 0) {
                _exit(97);
            }
        });
        QCOMPARE(ran.status, status);
        if (status == 0) {
            QCOMPARE(ran.err, QByteArray());
            QCOMPARE(slurp(dir_->filePath("table.csv")), all.out);
        } else {
            QCOMPARE(lines(ran.err), QStringList{"orvel-score: cannot start the threads that read "
                                                 "the files: Resource temporarily unavailable"});
            QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
    }

    // Many files of every kind, some refused: the table and the messages do not
    // depend on how many files are read at once.
    void same_output_whatever_the_jobs_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("csv") << "csv";
        QTest::newRow("jsonl") << "jsonl";
    }
    void same_output_whatever_the_jobs() {
        QFETCH(QString, format);
        const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "", "x"};
        const char* forms[] = {"A", "B", ""};
        const char* types[] = {"both", "unaided", ""};
        for (int i = 0; i < 1500; ++i) {
            const QString folder = QString("many/%1/%2").arg(i % 7).arg(i % 3 == 0 ? "x" : "y");
            const QString path = dir_->filePath(folder + QString("/s%1.ORV").arg(i * 7919 % 1500));
            if (i % 97 == 0) {
                put(path, "{\"patient\": [");
                continue;
            }
            QByteArray un = "[";
            QByteArray ai = "[";
            for (int k = 0; k < 18; ++k) {
                un += QByteArray(k ? "," : "") + "\"" + letters[(i * 31 + k * 7) % 9] + "\"";
                ai += QByteArray(k ? "," : "") + "\"" + letters[(i * 17 + k * 5) % 9] + "\"";
            }
            put(path,
                session(patient(QByteArray::number(i)), config(forms[i % 3], types[i % 3 ? 0 : 1]),
                        un + "]", ai + "]", scores("null", "null", "null")));
        }
        const Ran one = run(dir_->path(), {"--format", format, "--jobs", "1", "many"});
        const Ran eight = run(dir_->path(), {"--format", format, "--jobs", "8", "many"});
        QCOMPARE(one.status, 1);
        QCOMPARE(lines(one.out).size(), format == "csv" ? 1500 - 16 + 1 : 1500 - 16);
        QCOMPARE(lines(one.err).size(), 16);
        QCOMPARE(eight.status, one.status);
        QVERIFY(eight.out == one.out);
        QCOMPARE(eight.err, one.err);
    }

    // Standard output and standard error as non-blocking pipes that fill up before
    // anyone reads them: the program waits for room, and every record and every
    // refusal line arrives, as with ordinary pipes.
    void full_non_blocking_pipes_lose_nothing() {
        const QByteArray name(200, 'n');
        for (int i = 0; i < 800; ++i) {
            put(dir_->filePath(QString("many/%1-good.ORV").arg(i)),
                session(patient(name), config("A", "both"), answers({"A"}), answers({"B"}),
                        scores("null", "null", "null")));
            put(dir_->filePath(QString("many/%1-%2-broken.ORV").arg(i).arg(QString(name))), "{");
        }
        const Ran plain = run(dir_->path(), {"many"});
        QCOMPARE(plain.status, 1);
        QCOMPARE(lines(plain.out).size(), 801);
        QCOMPARE(lines(plain.err).size(), 800);
        QVERIFY(plain.out.size() > 2 * 65536 && plain.err.size() > 2 * 65536);

        int table[2];
        int said[2];
        QCOMPARE(pipe2(table, O_CLOEXEC), 0);
        QCOMPARE(pipe2(said, O_CLOEXEC), 0);
        for (const int fd : {table[1], said[1]}) {
            QCOMPARE(fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
        }
        QProcess process;
        process.setWorkingDirectory(dir_->path());
        process.setChildProcessModifier([&] {
            dup2(table[1], STDOUT_FILENO);
            dup2(said[1], STDERR_FILENO);
        });
        process.start(ORVEL_SCORE_PROGRAM, {"many"});
        QVERIFY(process.waitForStarted());
        close(table[1]);
        close(said[1]);
        QTest::qWait(500);
        QByteArray got[2];
        pollfd open_ends[2] = {{table[0], POLLIN, 0}, {said[0], POLLIN, 0}};
        char buffer[65536];
        while (open_ends[0].fd >= 0 || open_ends[1].fd >= 0) {
            QVERIFY(poll(open_ends, 2, 30000) > 0);
            for (int i = 0; i < 2; ++i) {
                if (open_ends[i].fd < 0 || open_ends[i].revents == 0) continue;
                const ssize_t count = read(open_ends[i].fd, buffer, sizeof buffer);
                if (count > 0) {
                    got[i].append(buffer, count);
                } else {
                    close(open_ends[i].fd);
                    open_ends[i].fd = -1;
                }
            }
        }
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(got[0] == plain.out);
        QCOMPARE(lines(got[1]).size(), 800);
        QCOMPARE(got[1], plain.err);
    }

    // On a terminal, a run longer than a second shows its count, and leaves the
    // last one on its line.
    void progress_on_a_terminal() {
        for (int i = 0; i < 600; ++i) {
            put(dir_->filePath(QString("many/s%1.ORV").arg(i)),
                session(patient(QByteArray(200, 'n')), config("A", "both"), answers({"A"}),
                        answers({"B"}), scores("null", "null", "null")));
        }
        const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
        if (terminal < 0) QSKIP("This machine gives no pseudo-terminal (no /dev/pts).");
        QCOMPARE(grantpt(terminal), 0);
        QCOMPARE(unlockpt(terminal), 0);
        const std::string side = ptsname(terminal);
        // The table fills a pipe that is read only after a second and a half, so
        // that the run takes that long.
        int table[2];
        QCOMPARE(pipe(table), 0);
        QProcess process;
        process.setWorkingDirectory(dir_->path());
        process.setChildProcessModifier([&] {
            const int err = open(side.c_str(), O_WRONLY | O_NOCTTY);
            dup2(err, STDERR_FILENO);
            dup2(table[1], STDOUT_FILENO);
        });
        process.start(ORVEL_SCORE_PROGRAM, {"--jobs", "2", "many"});
        QVERIFY(process.waitForStarted());
        close(table[1]);
        QTest::qWait(1500);
        QByteArray out;
        char buffer[65536];
        for (ssize_t got; (got = read(table[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, got);
        close(table[0]);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(lines(out).size(), 601);
        fcntl(terminal, F_SETFL, O_NONBLOCK);
        QByteArray shown;
        for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;)
            shown.append(buffer, got);
        close(terminal);
        QVERIFY2(shown.endsWith("\rScored 600 of 600 files (0 refused)\r\n"), shown.constData());
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

QTEST_GUILESS_MAIN(TestOrvelScore)
#include "test_orvel_score.moc"
