// The columns of the table for the chosen options, with what a data dictionary
// says of each, and the identity of an item across the two forms.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvel::cli {

// Which columns a run writes.
struct TableOptions {
    bool items = false;         // --items: one column per item and column
    bool pseudonymise = false;  // --pseudonymise: research_id in place of the names
};

enum class ColumnKey {
    file,
    research_id,
    last_name,
    first_name,
    date_of_birth,
    year_of_birth,
    test_date,
    age_at_test,
    gender,
    clinician,
    form,
    layout,
    test_type,
    answered_unaided,
    answered_aided,
    unaided,
    aided,
    benefit,
    unaided_better_than,
    aided_better_than,
    benefit_better_than,
    stored_scores,
    scored_by,
    unaided_item,  // the letter stored for one item, unaided
    aided_item,    // the same, aided
};

struct Column {
    ColumnKey key;
    int item = 0;  // for the item columns: the item's Form A number, 1 to 18
    std::string name;
    // For the data dictionary.
    std::string label;
    std::string type;  // "text", "integer", "number" or "date"
    std::string unit;
    std::string allowed_values;
};

std::vector<Column> table_columns(const TableOptions& options);

inline constexpr int ITEMS_PER_FORM = 18;

// The number an item has in Form A as Form A's pages show it (1 to 18), for the
// item at `index` (0 to 17) of the form with `form_code` ("A" is Form A, every
// other code Form B). The same item has the same number in both forms.
int form_a_number(std::string_view form_code, int index);

// The item's position (0 to 17) in the form with `form_code`, from its Form A number.
int index_in_form(std::string_view form_code, int form_a_number);

// "a07" for Form A number 7: the item's part of the names of its columns.
std::string item_identity(int form_a_number);

}  // namespace orvel::cli
