/*
 * Turns the list of columns into CSV with the record writer that the table uses, so quoting and
 * line ends agree, and saves it through an atomic writer.
 */
#include "cli/dictionary.h"

#include "cli/csv.h"
#include "cli/row.h"
#include "core/files/file_io.h"

namespace orvel::cli {

std::string dictionary_csv(const std::vector<Column>& columns) {
    std::string out = "name,label,type,unit,allowed_values\r\n";
    for (const Column& column : columns) {
        const auto text = [](const std::string& value) { return Field{Field::Kind::text, value}; };
        append_csv_record(out, Row{text(column.name), text(column.label), text(column.type),
                                   text(column.unit), text(column.allowed_values)});
    }
    return out;
}

WriteResult write_dictionary(const std::string& path, const std::vector<Column>& columns) {
    AtomicFileWriter file;
    WriteResult result = file.open(path);
    // Each step runs only if the one before succeeded, so the first failure is returned and a
    // failed write is not committed.
    if (result.ok()) result = file.write(dictionary_csv(columns));
    if (result.ok()) result = file.commit();
    return result;
}

}  // namespace orvel::cli
