// The date-of-birth texts the program accepts, the check against today, and the age.
#include <QtTest>

#include <string>

#include "core/patient/dob_rules.h"
#include "core/patient/today.h"

using namespace orvel;

// Feeds date texts to check_dob, accepted_dob and read_date_text and compares the verdicts, ages
// and dates with fixed expectations; not_after is tried on dates directly. QtTest runs a slot
// ending in _data first, then the slot of the same name once per row, which fetches the columns by
// name. Rows that need a current day carry it themselves, so the clock plays no part in their
// ages. The metatype declarations let DobVerdict and CivilDate be stored in those tables, and must
// stand at global scope, ahead of the first addColumn that uses them.
Q_DECLARE_METATYPE(orvel::DobVerdict)
Q_DECLARE_METATYPE(orvel::CivilDate)

namespace {

// Late in the year on purpose of the sums below: a birthday up to December 20 gives the plain
// difference of years (2026 - 1950 = 76), a later one gives one less.
constexpr CivilDate TODAY{2026, 12, 20};

// toStdString encodes as UTF-8, so a no-break space or a non-ASCII digit reaches the checks as
// several bytes.
std::string utf8(const QString& text) { return text.toStdString(); }

}  // namespace

class DobRulesTest : public QObject {
    Q_OBJECT

private slots:
    void check_against_today_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<CivilDate>("today");
        QTest::addColumn<DobVerdict>("verdict");
        // Compared for accepted rows alone; the 0 in the other rows just fills the column, since
        // each row must give a value for every column, in this order and of these types.
        QTest::addColumn<int>("age");
        const auto ok = DobVerdict::accepted;
        const auto bad = DobVerdict::bad_form;
        const auto later = DobVerdict::after_today;
        const auto none = DobVerdict::empty;

        // Accepted forms.
        QTest::newRow("one-digit month and day") << "3/4/1950" << TODAY << ok << 76;
        QTest::newRow("two-digit month and day") << "03/04/1950" << TODAY << ok << 76;
        QTest::newRow("one-digit month, two-digit day") << "3/14/1950" << TODAY << ok << 76;
        QTest::newRow("two-digit month, one-digit day") << "11/4/1950" << TODAY << ok << 76;
        // 2026 - 1999 = 27, less one because December 31 is still to come on December 20.
        QTest::newRow("December 31") << "12/31/1999" << TODAY << ok << 26;
        QTest::newRow("January 1") << "01/01/2000" << TODAY << ok << 26;
        QTest::newRow("February 29, leap year") << "02/29/2000" << TODAY << ok << 26;
        // 1600 divides by 400 and so has a February 29; 1900, among the refused rows, divides by
        // 100 only and has none.
        QTest::newRow("February 29, century leap year") << "2/29/1600" << TODAY << ok << 426;
        // A single blank may stand where the leading zero of a one-digit day would be. The refused
        // rows further down mark the limits: no second blank, none before two digits or a zero,
        // none after the day or before the year.
        QTest::newRow("blank before one-digit day") << "3/ 4/1950" << TODAY << ok << 76;
        QTest::newRow("blank day, two-digit month") << "12/ 9/1950" << TODAY << ok << 76;
        QTest::newRow("blanks around") << "  3/4/1950  " << TODAY << ok << 76;
        QTest::newRow("tab and newline around") << "\t03/04/1950\n" << TODAY << ok << 76;
        QTest::newRow("no-break spaces around")
            << QString::fromUtf8("\u00a003/04/1950\u3000") << TODAY << ok << 76;
        QTest::newRow("before 1900") << "07/15/1850" << TODAY << ok << 176;
        // The lowest year accepted, 2026 - 1 = 2025; year 0000 is refused below.
        QTest::newRow("year 0001") << "01/01/0001" << TODAY << ok << 2025;
        QTest::newRow("born today") << "12/20/2026" << TODAY << ok << 0;
        QTest::newRow("born yesterday") << "12/19/2026" << TODAY << ok << 0;

        // Birthdays: the age goes up on the birth month and day.
        QTest::newRow("birthday today") << "12/20/1980" << TODAY << ok << 46;
        QTest::newRow("birthday tomorrow") << "12/21/1980" << TODAY << ok << 45;
        QTest::newRow("birthday yesterday") << "12/19/1980" << TODAY << ok << 46;
        QTest::newRow("later month, earlier day")
            << "11/30/1980" << CivilDate{2026, 10, 1} << ok << 45;
        // In a common year someone born on February 29 turns a year older on March 1, not February
        // 28: 2025 - 2000 = 25, so 24 on the 28th and 25 the day after.
        QTest::newRow("leap birthday, Feb 28 of a common year")
            << "02/29/2000" << CivilDate{2025, 2, 28} << ok << 24;
        QTest::newRow("leap birthday, Mar 1 of a common year")
            << "02/29/2000" << CivilDate{2025, 3, 1} << ok << 25;
        QTest::newRow("leap birthday, Feb 29 of a leap year")
            << "02/29/2000" << CivilDate{2024, 2, 29} << ok << 24;
        QTest::newRow("leap birthday, Feb 28 of a leap year")
            << "02/29/2000" << CivilDate{2024, 2, 28} << ok << 23;
        QTest::newRow("born on Feb 29, today") << "2/29/2024" << CivilDate{2024, 2, 29} << ok << 0;

        // After today.
        QTest::newRow("tomorrow") << "12/21/2026" << TODAY << later << 0;
        QTest::newRow("next year") << "01/01/2027" << TODAY << later << 0;
        // The date exists, so the verdict is after_today and not bad_form.
        QTest::newRow("Feb 29 tomorrow") << "02/29/2024" << CivilDate{2024, 2, 28} << later << 0;

        // Wrong form or no such date.
        QTest::newRow("month 13") << "13/01/2000" << TODAY << bad << 0;
        QTest::newRow("month 00") << "00/10/2000" << TODAY << bad << 0;
        QTest::newRow("month 0") << "0/10/2000" << TODAY << bad << 0;
        QTest::newRow("three-digit month") << "003/10/2000" << TODAY << bad << 0;
        QTest::newRow("day 00") << "01/00/2000" << TODAY << bad << 0;
        QTest::newRow("day 32") << "01/32/2000" << TODAY << bad << 0;
        QTest::newRow("three-digit day") << "01/010/2000" << TODAY << bad << 0;
        QTest::newRow("blank before two-digit day") << "1/ 10/2000" << TODAY << bad << 0;
        QTest::newRow("blank before zero") << "1/ 0/2000" << TODAY << bad << 0;
        QTest::newRow("blank after day") << "1/5 /2000" << TODAY << bad << 0;
        QTest::newRow("blank before the year") << "1/5/ 2000" << TODAY << bad << 0;
        QTest::newRow("two blanks before day") << "1/  5/2000" << TODAY << bad << 0;
        QTest::newRow("February 30") << "02/30/2000" << TODAY << bad << 0;
        QTest::newRow("February 29, common year") << "02/29/2001" << TODAY << bad << 0;
        QTest::newRow("February 29, century common year") << "02/29/1900" << TODAY << bad << 0;
        QTest::newRow("April 31") << "04/31/2000" << TODAY << bad << 0;
        // No century is guessed for a short year: it takes exactly four digits, zeros included, as
        // in 0001.
        QTest::newRow("two-digit year") << "01/01/99" << TODAY << bad << 0;
        QTest::newRow("five-digit year") << "01/01/19999" << TODAY << bad << 0;
        QTest::newRow("hyphens") << "01-01-2000" << TODAY << bad << 0;
        QTest::newRow("year first") << "2000/01/01" << TODAY << bad << 0;
        QTest::newRow("letter after the year") << "01/01/2000x" << TODAY << bad << 0;
        QTest::newRow("slash after the year") << "01/01/2000/" << TODAY << bad << 0;
        QTest::newRow("year 0000") << "01/01/0000" << TODAY << bad << 0;
        // General number parsing often takes a leading plus sign; here only digits count.
        QTest::newRow("signed month") << "+1/01/2000" << TODAY << bad << 0;
        QTest::newRow("one slash") << "01/2000" << TODAY << bad << 0;
        QTest::newRow("words") << "yesterday" << TODAY << bad << 0;
        QTest::newRow("non-ASCII digits")
            << QString::fromUtf8("01/01/\u0662\u0660\u0660\u0660") << TODAY << bad << 0;

        // Nothing there.
        QTest::newRow("empty") << "" << TODAY << none << 0;
        // Text that is blank throughout counts as empty, not as a wrong form, so the two verdicts
        // stay distinct.
        QTest::newRow("blanks only") << "   " << TODAY << none << 0;
        QTest::newRow("white space only") << QString::fromUtf8("\t\u00a0 ") << TODAY << none << 0;
    }

    void check_against_today() {
        QFETCH(QString, text);
        QFETCH(CivilDate, today);
        QFETCH(DobVerdict, verdict);
        QFETCH(int, age);
        const DobCheck check = check_dob(utf8(text), today);
        QCOMPARE(check.verdict, verdict);
        if (verdict == DobVerdict::accepted) QCOMPARE(check.age, age);
    }

    void the_date_is_read_as_written() {
        QCOMPARE(accepted_dob("  3/ 4/1950 "), std::optional(CivilDate{1950, 3, 4}));
        // The leading zero of the year is padding: 0999 is read in decimal as 999.
        QCOMPARE(accepted_dob("12/31/0999"), std::optional(CivilDate{999, 12, 31}));
        QCOMPARE(accepted_dob("13/31/0999"), std::nullopt);
    }

    // The picker reads the entry's text as it stands, and reads dates after today.
    void the_picker_reading_keeps_blanks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<CivilDate>("date");
        QTest::newRow("plain") << "03/04/1950" << true << CivilDate{1950, 3, 4};
        QTest::newRow("blank day") << "3/ 4/1950" << true << CivilDate{1950, 3, 4};
        QTest::newRow("after today") << "01/15/2030" << true << CivilDate{2030, 1, 15};
        QTest::newRow("before 1900") << "07/15/1850" << true << CivilDate{1850, 7, 15};
        // Blanks around the date, which check_dob trims, make it unreadable here; only the blank
        // inside, before a one-digit day, is still allowed.
        QTest::newRow("blank before") << " 03/04/1950" << false << CivilDate{};
        QTest::newRow("blank after") << "03/04/1950 " << false << CivilDate{};
        QTest::newRow("empty") << "" << false << CivilDate{};
        QTest::newRow("no such date") << "02/30/2000" << false << CivilDate{};
    }

    void the_picker_reading_keeps_blanks() {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(CivilDate, date);
        const auto read = read_date_text(utf8(text));
        QCOMPARE(read.has_value(), readable);
        // QCOMPARE leaves the function on a mismatch, so the optional is known to hold a date when
        // it is dereferenced here.
        if (readable) QCOMPARE(*read, date);
    }

    void not_after_today_includes_today() {
        QVERIFY(not_after(TODAY, TODAY));
        // Day 30 is greater than 20, but the earlier month decides. In the last check below,
        // January 1 has the smaller month and day, yet the later year decides.
        QVERIFY(not_after(CivilDate{2026, 11, 30}, TODAY));
        QVERIFY(!not_after(CivilDate{2026, 12, 21}, TODAY));
        QVERIFY(!not_after(CivilDate{2027, 1, 1}, TODAY));
    }
};

// Makes a main without an application object, which these checks don't need. The moc file is
// included after it because Q_OBJECT is used in a .cpp file, and the generated code needs the
// class defined first.
QTEST_APPLESS_MAIN(DobRulesTest)
#include "test_dob_rules.moc"
