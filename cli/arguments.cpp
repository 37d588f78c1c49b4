#include "cli/arguments.h"

#include "cli/walk.h"

#include <charconv>
#include <string_view>

namespace orvel::cli {
namespace {

std::optional<unsigned> jobs_number(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > MAX_JOBS) return std::nullopt;
    return value;
}

}  // namespace

ParsedArguments parse_arguments(const std::vector<std::string>& words, unsigned default_jobs) {
    Arguments args;
    args.jobs = default_jobs;
    bool seen_output = false;
    bool seen_format = false;
    bool seen_jobs = false;
    bool options_end = false;

    auto fail = [](std::string message) { return ParsedArguments{std::nullopt, message}; };

    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (options_end || word == "-" || word.empty() || word[0] != '-') {
            args.paths.push_back(word);
            continue;
        }
        if (word == "--") {
            options_end = true;
            continue;
        }
        if (word == "-h" || word == "--help") {
            args.help = true;
            continue;
        }
        if (word == "--version") {
            args.version = true;
            continue;
        }

        // The options that take a value: -o FILE, -oFILE, --output FILE, --output=FILE ...
        std::string name;
        std::optional<std::string> value;
        if (word.rfind("--", 0) == 0) {
            const std::size_t equals = word.find('=');
            name = word.substr(0, equals);
            if (equals != std::string::npos) value = word.substr(equals + 1);
        } else {
            name = word.substr(0, 2);
            if (word.size() > 2) value = word.substr(2);
        }
        if (name == "-o") name = "--output";
        if (name == "-j") name = "--jobs";
        if (name != "--output" && name != "--format" && name != "--jobs") {
            return fail("unknown option '" + word + "'");
        }
        if (!value) {
            if (i + 1 == words.size()) return fail("option '" + word + "' needs a value");
            value = words[++i];
        }

        if (name == "--output") {
            if (seen_output) return fail("-o is given twice");
            seen_output = true;
            if (value->empty()) return fail("-o needs a file name");
            // A session file given as the table's name by mistake would be replaced.
            if (has_session_ending(*value)) {
                return fail("the table's file name '" + *value +
                            "' ends in .ORV, the ending of session files; choose another "
                            "name, such as scores.csv");
            }
            args.output = *value;
        } else if (name == "--format") {
            if (seen_format) return fail("--format is given twice");
            seen_format = true;
            if (*value == "csv") {
                args.format = Format::csv;
            } else if (*value == "jsonl") {
                args.format = Format::jsonl;
            } else {
                return fail("--format must be csv or jsonl, not '" + *value + "'");
            }
        } else {
            if (seen_jobs) return fail("--jobs is given twice");
            seen_jobs = true;
            const auto jobs = jobs_number(*value);
            if (!jobs) {
                return fail("--jobs must be a whole number from 1 to " + std::to_string(MAX_JOBS) +
                            ", not '" + *value + "'");
            }
            args.jobs = *jobs;
        }
    }
    if (args.paths.empty() && !args.help && !args.version) {
        return fail("no session file or folder is named");
    }
    return {args, {}};
}

std::string help_text(unsigned default_jobs) {
    return R"(Usage: orvel-score [-o FILE] [--format csv|jsonl] [--jobs N] PATH...

Scores ORVEL session files and writes one table of their scores, a row per file.

Each PATH is a session file, read whatever its name ends in, or a folder, searched
with its subfolders for files whose names end in ".ORV" in any case (links to
folders inside a folder are not followed). The rows follow the PATHs in the order
given, and within a folder the byte order of the whole paths, whatever --jobs is.

Every file is read and checked as the Open tab of ORVEL reads it. A file that is
refused gets no row, and a line "PATH: reason" on standard error. The scores are
computed afresh from the stored answers, form and test type: they are what the
Results tab shows right after the file is opened.

Options:
  -o, --output FILE    write the table to FILE, which replaces it only once it is
                       complete (standard output without -o); not an
                       input file, nor inside an input folder
  --format csv|jsonl   CSV (the default), or one JSON object per line
  -j, --jobs N         how many files are read at once (default: )" +
           std::to_string(default_jobs) + R"(, the number
                       of cores)
  -h, --help           show this help
  --version            show the version

Columns:
  file                          the path of the session file
  last_name, first_name, date_of_birth, test_date, gender, clinician,
  form, layout, test_type       as stored in the file
  answered_unaided, answered_aided
                                how many answers are one of the letters A to G;
                                answered_aided only for the test type "both"
  unaided, aided, benefit       the global scores and the benefit, at full
                                precision; empty without a score or a form
  unaided_better_than, aided_better_than, benefit_better_than
                                the figures of the Results tab's sentences
  stored_scores                 "same" when each of the three scores stored in
                                the file equals the computed one as a number (a
                                stored 50 equals a computed 50.0, and a null
                                equals an absent score); "absent" when the file
                                stores no score and at least one computes;
                                "differ" otherwise

CSV is RFC 4180 text in UTF-8 with a header row and CRLF line ends. A text that
begins with =, +, -, @, a tab or a carriage return, also after blanks, tabs, line
ends or no-break spaces, is written with an apostrophe in front, so that a
spreadsheet does not run it as a formula. In JSON lines a
text is a string as stored ("" when the file holds none), and a count, score or
figure is a number, or null where there is none.
A path that is not valid UTF-8 is written with U+FFFD in place of each bad byte.

Exit status: 0 when every file was read; 1 when a file was refused or a PATH does
not exist; 2 for a usage error, or when the table cannot be written (a failed -o
leaves no file behind).
)";
}

}  // namespace orvel::cli
