#include "cli/arguments.h"

#include "cli/fhir.h"
#include "cli/walk.h"

#include <charconv>
#include <filesystem>
#include <string_view>

namespace orvel::cli {
namespace {

// Whether two file names name the same place, however they are spelled.
bool same_file_name(const std::string& a, const std::string& b) {
    std::error_code error;
    const auto place = [&error](const std::string& name) {
        return std::filesystem::weakly_canonical(std::filesystem::absolute(name, error), error)
            .lexically_normal();
    };
    const auto first = place(a);
    const auto second = place(b);
    return error ? a == b : first == second;
}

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
        if (word == "--items") {
            args.items = true;
            continue;
        }
        if (word == "--fhir-definitions") {
            args.fhir_definitions = true;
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
        if (name == "--pseudonymize") name = "--pseudonymise";
        if (name != "--output" && name != "--format" && name != "--jobs" &&
            name != "--dictionary" && name != "--pseudonymise") {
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
            } else if (*value == "fhir") {
                args.format = Format::fhir;
            } else {
                return fail("--format must be csv, jsonl or fhir, not '" + *value + "'");
            }
        } else if (name == "--dictionary") {
            if (args.dictionary) return fail("--dictionary is given twice");
            if (value->empty()) return fail("--dictionary needs a file name");
            if (has_session_ending(*value)) {
                return fail("the dictionary's file name '" + *value +
                            "' ends in .ORV, the ending of session files; choose another "
                            "name, such as dictionary.csv");
            }
            args.dictionary = *value;
        } else if (name == "--pseudonymise") {
            if (args.pseudonym_key) return fail("--pseudonymise is given twice");
            if (value->empty()) return fail("--pseudonymise needs a key file");
            args.pseudonym_key = *value;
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
    if (args.help || args.version) return {args, {}};
    if (args.fhir_definitions) {
        if (!args.paths.empty()) return fail("--fhir-definitions takes no session file or folder");
        if (seen_format && args.format != Format::fhir) {
            return fail("--fhir-definitions writes FHIR; it takes no other --format");
        }
        if (args.items || args.dictionary || args.pseudonym_key) {
            return fail("--fhir-definitions takes no --items, --dictionary or --pseudonymise");
        }
        return {args, {}};
    }
    if (args.format == Format::fhir && (args.items || args.dictionary)) {
        return fail(std::string(args.items ? "--items" : "--dictionary") +
                    " is for the csv and jsonl tables; --format fhir holds every answer in "
                    "its QuestionnaireResponse");
    }
    if (args.dictionary && args.output && same_file_name(*args.dictionary, *args.output)) {
        return fail("--dictionary and -o name the same file '" + *args.output + "'");
    }
    // Replacing the key would lose every research id made with it.
    for (const auto& written : {args.output, args.dictionary}) {
        if (written && args.pseudonym_key && same_file_name(*written, *args.pseudonym_key)) {
            return fail("'" + *written +
                        "' is the key file of --pseudonymise; the table and "
                        "the dictionary must go to other files");
        }
    }
    if (args.dictionary) {
        for (const std::string& path : args.paths) {
            if (same_file_name(*args.dictionary, path)) {
                return fail("--dictionary names '" + path + "', which is to be scored");
            }
        }
    }
    // --dictionary alone writes the dictionary and scores nothing.
    if (args.paths.empty() && !(args.dictionary && !args.output)) {
        return fail("no session file or folder is named");
    }
    return {args, {}};
}

std::string help_text(unsigned default_jobs) {
    return R"(Usage: orvel-score [-o FILE] [--format csv|jsonl|fhir] [--jobs N] [--items]
                   [--dictionary FILE] [--pseudonymise KEYFILE] PATH...
       orvel-score --dictionary FILE [--items] [--pseudonymise KEYFILE]
       orvel-score --fhir-definitions [-o FILE]

Scores ORVEL session files and writes one table of their scores, a row per file,
or a FHIR R4 Bundle per file.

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
  --format csv|jsonl|fhir
                       CSV (the default), one JSON object per line, or one FHIR R4
                       Bundle per line (see FHIR below)
  -j, --jobs N         how many files are read at once (default: )" +
           std::to_string(default_jobs) + R"(, the number
                       of cores)
  --items              add a column per item and column: unaided_a01 to
                       unaided_a18, then aided_a01 to aided_a18, named by the
                       item's number in Form A, so that Form A and Form B rows line
                       up by item; each holds the letter as stored (empty for an
                       aided item when the test type is not "both", and for every
                       item of a file without a form)
  --dictionary FILE    write a data dictionary of the table's columns, for the
                       options given, to FILE as CSV: name, label, type (text,
                       integer, number or date), unit and allowed values. Without
                       a PATH (and without -o) only the dictionary is written
  --pseudonymise KEYFILE (or --pseudonymize)
                       leave out last_name, first_name, date_of_birth and
                       clinician, and put research_id in place of file, and
                       year_of_birth after it. research_id is the HMAC-SHA-256,
                       under the key, of the last name, first name and date of
                       birth as stored, each written as its length in bytes
                       (decimal), a colon and its UTF-8 bytes
                       ("6:Moreau3:Ana10:03/04/1950"), in 64 lowercase hex digits:
                       the same patient and key give the same id on any machine.
                       KEYFILE is a file of at least 32 bytes, all of which are
                       the key (make one with: head -c 32 /dev/urandom > KEYFILE)
                       and keep it secret; it is never printed
  --fhir-definitions   write one FHIR Bundle with the Questionnaire of each form
                       and ORVEL's code systems, for a record system to load
                       before the sessions' Bundles; takes no PATH
  -h, --help           show this help
  --version            show the version

Columns:
  file                          the path of the session file
  last_name, first_name         as stored in the file
  date_of_birth, test_date      YYYY-MM-DD when the stored text is a valid date
                                (month/day/year, as the Patient page accepts a
                                date of birth); else the text as stored
  age_at_test                   whole years from the date of birth to the test
                                date, when both are valid and the birth is not
                                after the test
  gender, clinician, form, layout, test_type
                                as stored in the file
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
  scored_by                     the program and version that computed the row,
                                such as "orvel-score )" ORVEL_VERSION R"("
  --items, --pseudonymise       add and remove columns as said above

CSV is RFC 4180 text in UTF-8 with a header row and CRLF line ends. A text that
begins with =, +, -, @, a tab or a carriage return, also after blanks, tabs, line
ends or no-break spaces, is written with an apostrophe in front, so that a
spreadsheet does not run it as a formula. In JSON lines a
text is a string as stored ("" when the file holds none), and a count, score or
figure is a number, or null where there is none.
A path that is not valid UTF-8 is written with U+FFFD in place of each bad byte.

FHIR (--format fhir): one Bundle of type "collection" per file, on a line of its
own, holding the Patient (name, birthDate when the date of birth is valid, and
gender as male, female, other or unknown); a QuestionnaireResponse (the form's
Questionnaire, "completed" when every column shown holds 18 answers and
"in-progress" otherwise, the test date as "authored", the clinician as author,
and a group "unaided" and "aided" of the answered items, linkIds such as
"unaided-a07" as in --items, each answer a coding "A" to "G"); and an Observation
per computed score, in "%", with the Results tab's figure as a component and its
sentence as a note. Codes and canonical URLs are ORVEL's own, under
  )" + std::string(FHIR_BASE) +
           R"(
In every text, each control character (U+0000 to U+001F and U+007F to U+009F,
tabs and line breaks included) becomes a blank, white space at either end is
dropped, and an element left empty is left out. The ids are urn:uuid name-based
UUIDs of the file's bytes: the same file gives the same ids on every run and for
any --jobs. With --pseudonymise the Patient has the research id as identifier
and no name or birth date, and the author is left out.

Exit status: 0 when every file was read; 1 when a file was refused or a PATH does
not exist; 2 for a usage error (a key file shorter than 32 bytes included), or
when the table cannot be written (a failed -o leaves no file behind).
)";
}

}  // namespace orvel::cli
