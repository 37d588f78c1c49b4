// The item bank, the two forms and the start-up removal.
#include <QtTest>

#include <algorithm>

#include "core/questionnaire/constants.h"
#include "core/questionnaire/item_bank.h"

using namespace orvel;

// Checks the questionnaire's data tables and the functions that derive one from another. The
// tables as written hold 24 items for either form, in different orders; start-up drops the
// excluded ones and renumbers the reversed sets, leaving 18. The row test follows each item
// through both stages, while the removal test runs the same filtering on five made-up items. Item
// numbers count from 1 and the index sets from 0, so most lookups here subtract one.
Q_DECLARE_METATYPE(std::vector<int>)
Q_DECLARE_METATYPE(orvel::IndexSet)

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (those of the form 10xxxxxx), which gives
// one per character. A typographic apostrophe takes three bytes and counts once.
std::size_t characters(const std::string& utf8) {
    return static_cast<std::size_t>(
        std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Returns form.size() when the text is absent, because std::find then gives end(). The row test
// relies on that to show that an item is gone.
std::size_t index_of(const ItemTexts& form, const std::string& text) {
    return static_cast<std::size_t>(std::find(form.begin(), form.end(), text) - form.begin());
}

// a_number must be 1 or more: 0 would become -1 and wrap to a huge index in the cast.
const std::string& form_a_item(int a_number) {
    return FORM_A_QUESTIONS_AS_WRITTEN[static_cast<std::size_t>(a_number - 1)];
}

}  // namespace

class ItemBankTest : public QObject {
    Q_OBJECT

private slots:
    void score_maps() {
        QCOMPARE(SCORE_MAP_NORMAL.size(), std::size_t{7});
        QCOMPARE(SCORE_MAP_REVERSED.size(), std::size_t{7});
        // The two maps mirror each other: the scores for one letter add up to 100, as 1 + 99 for A
        // and 50 + 50 for D.
        QCOMPARE(SCORE_MAP_REVERSED.at("A"), 1);
        QCOMPARE(SCORE_MAP_REVERSED.at("G"), 99);
        QCOMPARE(SCORE_MAP_NORMAL.at("A"), 99);
        QCOMPARE(SCORE_MAP_NORMAL.at("G"), 1);
        QCOMPARE(SCORE_MAP_NORMAL.at("D"), 50);
        QCOMPARE(SCORE_MAP_REVERSED.at("D"), 50);
        // Keys match exactly. A small letter, a letter past G and an empty answer must find no
        // entry, so that none of them gets a score.
        for (const char* key : {"a", "H", ""}) {
            QVERIFY(SCORE_MAP_NORMAL.find(key) == SCORE_MAP_NORMAL.end());
            QVERIFY(SCORE_MAP_REVERSED.find(key) == SCORE_MAP_REVERSED.end());
        }
    }

    void forms_after_start_up() {
        QCOMPARE(FORM_A_QUESTIONS.size(), std::size_t{18});
        QCOMPARE(FORM_B_QUESTIONS.size(), std::size_t{18});
        // These are positions after the removal. Item 9 of form A was at index 8; items 3 and 8
        // before it are removed, so it is now at 6.
        QCOMPARE(FORM_A_REVERSED, (IndexSet{0, 6, 8, 12, 14, 15}));
        QCOMPARE(FORM_B_REVERSED, (IndexSet{3, 7, 13, 14, 15, 17}));
        QVERIFY(FORM_A_GLOBAL_EXCLUDE.empty());
        QVERIFY(FORM_B_GLOBAL_EXCLUDE.empty());
        // Sorted copies let the forms be compared whatever their order, and bring equal texts next
        // to each other for the duplicate check below.
        auto a = FORM_A_QUESTIONS;
        auto b = FORM_B_QUESTIONS;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        QVERIFY(a == b);
        QVERIFY(std::adjacent_find(a.begin(), a.end()) == a.end());
    }

    // Every row of the item bank: the item's place in both forms, before and after
    // the removal, and whether it is reversed or removed.
    void item_bank_rows_data() {
        QTest::addColumn<int>("a_number");
        QTest::addColumn<int>("b_number");
        QTest::addColumn<bool>("reversed");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<int>("a_index");
        QTest::addColumn<int>("b_index");
        // The columns follow the order of addColumn, with -1 for the place of a removed item. For
        // {9, 24, 1, 0, 6, 17}, two removed items precede number 9 in form A, giving 9 - 1 - 2 =
        // 6; six precede number 24 in form B, giving 24 - 1 - 6 = 17.
        const int rows[24][6] = {
            {1, 20, 1, 0, 0, 14},   {2, 16, 0, 0, 1, 11},   {3, 18, 0, 1, -1, -1},
            {4, 23, 0, 0, 2, 16},   {5, 13, 0, 0, 3, 9},    {6, 7, 0, 0, 4, 5},
            {7, 4, 0, 0, 5, 2},     {8, 14, 0, 1, -1, -1},  {9, 24, 1, 0, 6, 17},
            {10, 15, 0, 0, 7, 10},  {11, 5, 1, 0, 8, 3},    {12, 9, 0, 0, 9, 6},
            {13, 8, 0, 1, -1, -1},  {14, 2, 0, 0, 10, 0},   {15, 6, 0, 0, 11, 4},
            {16, 10, 1, 0, 12, 7},  {17, 11, 0, 1, -1, -1}, {18, 3, 0, 0, 13, 1},
            {19, 21, 1, 0, 14, 15}, {20, 1, 0, 1, -1, -1},  {21, 19, 1, 0, 15, 13},
            {22, 22, 0, 1, -1, -1}, {23, 17, 0, 0, 16, 12}, {24, 12, 0, 0, 17, 8}};
        for (const auto& r : rows) {
            // The flags are converted because the type streamed into a row must be that of its
            // column, here bool.
            QTest::addRow("A%d", r[0]) << r[0] << r[1] << bool(r[2]) << bool(r[3]) << r[4] << r[5];
        }
    }

    void item_bank_rows() {
        QFETCH(int, a_number);
        QFETCH(int, b_number);
        QFETCH(bool, reversed);
        QFETCH(bool, removed);
        QFETCH(int, a_index);
        QFETCH(int, b_index);
        const std::string& text = form_a_item(a_number);
        QCOMPARE(FORM_B_QUESTIONS_AS_WRITTEN[static_cast<std::size_t>(b_number - 1)], text);
        QCOMPARE(FORM_A_REVERSED_AS_WRITTEN.count(a_number - 1) == 1, reversed);
        QCOMPARE(FORM_B_REVERSED_AS_WRITTEN.count(b_number - 1) == 1, reversed);
        QCOMPARE(FORM_A_GLOBAL_EXCLUDE_AS_WRITTEN.count(a_number - 1) == 1, removed);
        QCOMPARE(FORM_B_GLOBAL_EXCLUDE_AS_WRITTEN.count(b_number - 1) == 1, removed);
        // A removed item must be missing from both forms. The return keeps its -1 places from
        // being cast to std::size_t below.
        if (removed) {
            QCOMPARE(index_of(FORM_A_QUESTIONS, text), FORM_A_QUESTIONS.size());
            QCOMPARE(index_of(FORM_B_QUESTIONS, text), FORM_B_QUESTIONS.size());
            return;
        }
        QCOMPARE(index_of(FORM_A_QUESTIONS, text), static_cast<std::size_t>(a_index));
        QCOMPARE(index_of(FORM_B_QUESTIONS, text), static_cast<std::size_t>(b_index));
        QCOMPARE(FORM_A_REVERSED.count(a_index) == 1, reversed);
        QCOMPARE(FORM_B_REVERSED.count(b_index) == 1, reversed);
    }

    // Ties the wording to the index sets: a changed text or a shifted index breaks the match. Form
    // A is enough, since the row test shows that form B holds the same texts.
    void item_wording() {
        for (std::size_t i = 0; i < FORM_A_QUESTIONS_AS_WRITTEN.size(); ++i) {
            const std::string& text = FORM_A_QUESTIONS_AS_WRITTEN[i];
            QVERIFY2(characters(text) <= 152, text.c_str());
            QVERIFY2(text.find('\'') == std::string::npos, "straight apostrophe in an item");
            const bool reversed = FORM_A_REVERSED_AS_WRITTEN.count(static_cast<int>(i)) == 1;
            const bool removed = FORM_A_GLOBAL_EXCLUDE_AS_WRITTEN.count(static_cast<int>(i)) == 1;
            QCOMPARE(text.find("I can ") != std::string::npos, reversed);
            QCOMPARE(text.find("unpleasantly loud") != std::string::npos, removed);
        }
    }

    // The report breaks its first page right after item 12 when 6 or 7 of the
    // first 12 item lines need a second line.
    void first_page_of_the_report_holds_twelve_items() {
        // Builds each line as the report does, number included, because the number counts towards
        // the 90 characters: item 1 with 88 characters makes a line of 91.
        for (const ItemTexts* form : {&FORM_A_QUESTIONS, &FORM_B_QUESTIONS}) {
            int long_lines = 0;
            for (std::size_t i = 0; i < 12; ++i) {
                const std::string line = std::to_string(i + 1) + ". " + (*form)[i];
                if (characters(line) > 90) ++long_lines;
            }
            QVERIFY2(long_lines == 6 || long_lines == 7, std::to_string(long_lines).c_str());
        }
    }

    void removal_data() {
        QTest::addColumn<std::vector<int>>("remove");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<IndexSet>("reversed");
        // Items t0..t4, reversed {1, 3}.
        QTest::newRow("nothing removed")
            << std::vector<int>{} << QStringList{"t0", "t1", "t2", "t3", "t4"} << IndexSet{1, 3};
        // The numbers just outside 1 to 5 must be ignored, not wrap round to some item.
        QTest::newRow("0 and 6 match no item")
            << std::vector<int>{0, 6} << QStringList{"t0", "t1", "t2", "t3", "t4"}
            << IndexSet{1, 3};
        // Removing item 3 twice drops t2 once. t1 stays at index 1 and t3 moves from 3 to 2, hence
        // {1, 2}.
        QTest::newRow("a number given twice")
            << std::vector<int>{3, 3} << QStringList{"t0", "t1", "t3", "t4"} << IndexSet{1, 2};
        // Item 2 is t1, itself reversed, so its index leaves the set and t3 moves to 2.
        QTest::newRow("a reversed item removed")
            << std::vector<int>{2} << QStringList{"t0", "t2", "t3", "t4"} << IndexSet{2};
        QTest::newRow("first and last")
            << std::vector<int>{1, 5} << QStringList{"t1", "t2", "t3"} << IndexSet{0, 2};
    }

    void removal() {
        QFETCH(std::vector<int>, remove);
        QFETCH(QStringList, texts);
        QFETCH(IndexSet, reversed);
        const ItemTexts questions = {"t0", "t1", "t2", "t3", "t4"};
        const IndexSet reversed_in = {1, 3};
        const auto [kept, remapped] =
            _filter_questions_and_remap_sets(questions, reversed_in, remove);
        QStringList kept_texts;
        for (const auto& t : kept) kept_texts << QString::fromStdString(t);
        QCOMPARE(kept_texts, texts);
        QCOMPARE(remapped, reversed);
        QCOMPARE(questions.size(), std::size_t{5});  // arguments unchanged
        QCOMPARE(reversed_in, (IndexSet{1, 3}));
    }

    void form_codes() {
        // Comparing addresses shows that the form refers to the shared table and not to a copy.
        // Any code tried here other than "A" gives form B.
        QCOMPARE(&form_for_code("A").questions, &FORM_A_QUESTIONS);
        for (const char* code : {"B", "", "a", "C"}) {
            QCOMPARE(&form_for_code(code).questions, &FORM_B_QUESTIONS);
        }
    }
};

QTEST_APPLESS_MAIN(ItemBankTest)
#include "test_item_bank.moc"
