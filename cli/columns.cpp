/*
 * Defines the columns of the score table and the numbering of items that both forms share.
 * table_columns builds the list in output order from the options, and the item columns are named
 * by Form A number, so that one column means the same item whichever form was used. form_a_number
 * and index_in_form convert between that number, which starts at 1, and a position in a form,
 * which starts at 0. Both rely on one table, built by matching the texts of the two forms.
 */
#include "cli/columns.h"

#include <array>
#include <stdexcept>

#include "core/questionnaire/constants.h"
#include "core/questionnaire/item_bank.h"

namespace orvel::cli {
namespace {

// Form B index -> Form A index of the same item. Both forms hold the same texts,
// so each Form B text is found in Form A.
const std::array<int, ITEMS_PER_FORM>& form_b_to_a() {
    // Built on the first call and kept for the program's life; the language makes this
    // initialisation happen once even if several threads call at the same time.
    static const std::array<int, ITEMS_PER_FORM> table = [] {
        std::array<int, ITEMS_PER_FORM> built{};
        for (int b = 0; b < ITEMS_PER_FORM; ++b) {
            int found = -1;
            for (int a = 0; a < ITEMS_PER_FORM; ++a) {
                // The texts must be equal to the byte, so an edit to an item has to be made in
                // both forms. With a repeated text the last match would win.
                if (FORM_A_QUESTIONS.at(a) == FORM_B_QUESTIONS.at(b)) found = a;
            }
            // Stops with an exception rather than leave an item without a partner, which would put
            // its answers in the wrong column.
            if (found < 0) throw std::logic_error("a Form B item is missing from Form A");
            built[b] = found;
        }
        return built;
    }();
    return table;
}

// Joins the letters with "|", the separator that the other lists of allowed values below use as
// well.
std::string letters_allowed() {
    std::string text;
    for (const std::string_view letter : LETTERS) {
        if (!text.empty()) text += '|';
        text += letter;
    }
    return text;
}

}  // namespace

// If the item at index 4 of Form B stands at index 11 of Form A, its number is 12. Each code other
// than "A" is taken as Form B, where at() throws for an index outside the form; for Form A the
// index is not checked.
int form_a_number(std::string_view form_code, int index) {
    if (form_code == "A") return index + 1;
    return form_b_to_a().at(index) + 1;
}

// The inverse of form_a_number: with the same item, number 12 gives index 4 in Form B and 11 in
// Form A. Only the Form B search throws for a number that no item has.
int index_in_form(std::string_view form_code, int number) {
    if (form_code == "A") return number - 1;
    const auto& table = form_b_to_a();
    for (int b = 0; b < ITEMS_PER_FORM; ++b) {
        if (table[b] == number - 1) return b;
    }
    throw std::out_of_range("no item has this Form A number");
}

// The leading zero gives every number up to 99 two digits, so names sort as text in item order:
// "a07" comes before "a18".
std::string item_identity(int number) {
    return std::string("a") + (number < 10 ? "0" : "") + std::to_string(number);
}

// The order of the add calls is the order of the columns. There are 21 without options and 18 with
// pseudonymise, which puts two columns in place of the first four and drops the clinician; items
// adds two for each item of a form.
std::vector<Column> table_columns(const TableOptions& options) {
    using K = ColumnKey;
    const std::string date_note =
        ", as YYYY-MM-DD when the stored text is a valid date, else the stored text";
    const std::string percent = "%";
    std::vector<Column> columns;
    auto add = [&](K key, std::string name, std::string label, std::string type,
                   std::string unit = {}, std::string allowed = {}) {
        // The 0 is the item number, which means no item; real items count from 1.
        columns.push_back({key, 0, std::move(name), std::move(label), std::move(type),
                           std::move(unit), std::move(allowed)});
    };
    if (options.pseudonymise) {
        add(K::research_id, "research_id",
            "HMAC-SHA-256 of the patient's last name, first name and date of birth under the "
            "research key, in hexadecimal",
            "text", "", "64 hexadecimal digits");
        add(K::year_of_birth, "year_of_birth",
            "year of birth, when the stored date of birth is a valid date", "integer", "year");
    } else {
        add(K::file, "file", "path of the session file", "text");
        add(K::last_name, "last_name", "patient's last name", "text");
        add(K::first_name, "first_name", "patient's first name", "text");
        add(K::date_of_birth, "date_of_birth", "date of birth" + date_note, "date");
    }
    add(K::test_date, "test_date", "test date" + date_note, "date");
    add(K::age_at_test, "age_at_test",
        "age in whole years on the test date, when both dates are valid", "integer", "years");
    add(K::gender, "gender", "gender", "text", "", "male|female|other");
    if (!options.pseudonymise) add(K::clinician, "clinician", "clinician", "text");
    add(K::form, "form", "form: the order in which the items were given", "text", "", "A|B");
    add(K::layout, "layout", "layout: one item per page or all items on one page", "text", "",
        "paged|all");
    add(K::test_type, "test_type", "test type: unaided only, or unaided and aided", "text", "",
        "unaided|both");
    add(K::answered_unaided, "answered_unaided", "unaided items answered with a letter A to G",
        "integer", "items", "from 0 to 18");
    add(K::answered_aided, "answered_aided",
        "aided items answered with a letter A to G, for the test type both", "integer", "items",
        "from 0 to 18");
    add(K::unaided, "unaided", "unaided global score: the mean item score", "number", percent,
        "from 1 to 99");
    add(K::aided, "aided", "aided global score: the mean item score", "number", percent,
        "from 1 to 99");
    // The limits follow from the two scores: 1 minus 99 is -98, and 99 minus 1 is 98.
    add(K::benefit, "benefit", "global benefit: unaided minus aided", "number", percent,
        "from -98 to 98");
    add(K::unaided_better_than, "unaided_better_than",
        "share of successful hearing-aid users whose unaided score is worse (higher)", "number",
        percent, "from 5 to 95");
    add(K::aided_better_than, "aided_better_than",
        "share of successful hearing-aid users whose aided score is worse (higher)", "number",
        percent, "from 5 to 95");
    add(K::benefit_better_than, "benefit_better_than",
        "share of successful hearing-aid users whose benefit is smaller", "number", percent,
        "from 5 to 95");
    add(K::stored_scores, "stored_scores",
        "how the scores stored in the file compare with the computed ones", "text", "",
        "same|absent|differ");
    add(K::scored_by, "scored_by", "program and version that computed the row", "text");
    if (options.items) {
        const std::string letters = letters_allowed();
        // The outer loop runs over the two conditions, so all unaided items come before the first
        // aided one.
        for (const auto& [key, column] : {std::pair{K::unaided_item, std::string("unaided")},
                                          std::pair{K::aided_item, std::string("aided")}}) {
            for (int number = 1; number <= ITEMS_PER_FORM; ++number) {
                // Pushed directly because add would set the item number to 0. Number 7 under
                // "unaided" becomes "unaided_a07", labelled with the text at index 6 of Form A.
                columns.push_back({key, number, column + "_" + item_identity(number),
                                   column + " answer to item " + std::to_string(number) +
                                       " of Form A (the same item in Form B), as stored: " +
                                       FORM_A_QUESTIONS.at(number - 1),
                                   "text", "", letters});
            }
        }
    }
    return columns;
}

}  // namespace orvel::cli
