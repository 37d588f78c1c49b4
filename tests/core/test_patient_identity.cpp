// Whose session a file holds, and how the question before replacing it names the
// two patients.
#include <QtTest>

#include "core/session/patient_identity.h"

using namespace orvel;

namespace {

// Checks the comparison of two patients, the words that describe one, and the question built from
// two such descriptions. This helper turns three texts into a patient record for all three tests,
// in the order first name, last name, date of birth. The data rows list their texts in that same
// order. Blanks around a text are ignored throughout, the no-break and ideographic spaces
// included.
SessionRecord::Patient patient(const char* first, const char* last, const char* dob) {
    SessionRecord::Patient p;
    p.first_name = first;
    p.last_name = last;
    p.dob = dob;
    return p;
}

}  // namespace

class PatientIdentityTest : public QObject {
    Q_OBJECT

private slots:
    void another_patient_data() {
        QTest::addColumn<QStringList>("held");  // first name, last name, date of birth
        QTest::addColumn<QStringList>("ours");
        QTest::addColumn<bool>("another");
        QTest::newRow("the same three") << QStringList{"Anna", "Chen", "03/15/1950"}
                                        << QStringList{"Anna", "Chen", "03/15/1950"} << false;
        // An empty field in the file never makes a difference, so a file without any details can
        // belong to anyone.
        QTest::newRow("a file that names nobody")
            << QStringList{"", "", ""} << QStringList{"Jan", "van Dijk", "07/04/1962"} << false;
        // The first name and date are new on our side only; the last name, held by both, decides.
        QTest::newRow("details filled in since")
            << QStringList{"", "Chen", ""} << QStringList{"Anna", "Chen", "03/15/1950"} << false;
        QTest::newRow("another last name")
            << QStringList{"Anna", "Chen", ""} << QStringList{"Anna", "Cheng", ""} << true;
        QTest::newRow("another first name")
            << QStringList{"Li", "", ""} << QStringList{"Anna", "", ""} << true;
        // Dates are compared as text, so the same day written without its leading zero counts as
        // another date.
        QTest::newRow("another date of birth") << QStringList{"", "Chen", "03/15/1950"}
                                               << QStringList{"", "Chen", "3/15/1950"} << true;
        // The rule is one-sided: a name the file holds but we lack does count, unlike a name that
        // only we hold.
        QTest::newRow("a name emptied")
            << QStringList{"Anna", "Chen", ""} << QStringList{"Anna", "", ""} << true;
        QTest::newRow("blanks around, the same names")
            << QStringList{"Anna ", " Chen", "03/15/1950\t"}
            << QStringList{"Anna", "Chen", "03/15/1950"} << false;
        QTest::newRow("blanks added since")
            << QStringList{"Anna", "Chen", ""} << QStringList{" Anna\u00a0", "Chen ", ""} << false;
        QTest::newRow("a file with blanks only names nobody")
            << QStringList{"", " ", "\u3000"} << QStringList{"Jan", "van Dijk", "07/04/1962"}
            << false;
        // Trimming works at the ends only; a blank between two parts of a name still tells names
        // apart.
        QTest::newRow("blanks inside still count")
            << QStringList{"Anna", "van Dijk", ""} << QStringList{"Anna", "vanDijk", ""} << true;
    }

    void another_patient() {
        QFETCH(QStringList, held);
        QFETCH(QStringList, ours);
        QFETCH(bool, another);
        auto of = [](const QStringList& p) {
            return patient(qPrintable(p[0]), qPrintable(p[1]), qPrintable(p[2]));
        };
        // The order of the arguments matters, the file's patient first: swapped, the "details
        // filled in since" row would turn out true.
        QCOMPARE(names_another_patient(of(held), of(ours)), another);
    }

    void description_data() {
        QTest::addColumn<QStringList>("patient");
        QTest::addColumn<QString>("description");
        QTest::newRow("all three") << QStringList{"Anna", "M\u00fcller", "03/15/1950"}
                                   << QString::fromUtf8("Anna M\u00fcller (born 03/15/1950)");
        QTest::newRow("no date of birth")
            << QStringList{"Jan", "van Dijk", ""} << QString("Jan van Dijk");
        QTest::newRow("last name only") << QStringList{"", "Chen", ""} << QString("Chen");
        // The last name is nothing but blanks, so it must add neither itself nor a separating
        // blank after "Li".
        QTest::newRow("first name only, blanks around")
            << QStringList{" Li ", "  ", ""} << QString("Li");
        QTest::newRow("no-break and ideographic spaces around")
            << QStringList{"\u3000Li", "Chen\u00a0", "03/15/1950\u00a0"}
            << QString("Li Chen (born 03/15/1950)");
        // The date is still given without a name, as it may be the one detail that tells the
        // patients apart.
        QTest::newRow("no name") << QStringList{"", "", "7/8/1960"}
                                 << QString("an unnamed patient (born 7/8/1960)");
        QTest::newRow("nothing") << QStringList{"", "", ""} << QString("an unnamed patient");
    }

    void description() {
        QFETCH(QStringList, patient);
        QFETCH(QString, description);
        // The leading :: is needed because the fetched variable hides the helper of the same name.
        // toUtf8 matches fromStdString below, which reads UTF-8.
        const SessionRecord::Patient p =
            ::patient(patient[0].toUtf8().constData(), patient[1].toUtf8().constData(),
                      patient[2].toUtf8().constData());
        QCOMPARE(QString::fromStdString(patient_description(p)), description);
    }

    void question_text() {
        // The file's patient comes before ours. Swapping the two would name the wrong session as
        // the one about to be lost.
        const std::string text =
            replace_question_text("van_Dijk.ORV", patient("Anna", "M\u00fcller", "03/15/1950"),
                                  patient("Jan", "van Dijk", "07/04/1962"));
        QCOMPARE(QString::fromStdString(text),
                 QString::fromUtf8("van_Dijk.ORV holds the session of Anna M\u00fcller (born "
                                   "03/15/1950). Replace it with the session of Jan van Dijk "
                                   "(born 07/04/1962)?"));
    }
};

QTEST_MAIN(PatientIdentityTest)
#include "test_patient_identity.moc"
