/*
 * Turns the words of the command line into Arguments or one usage error, and builds the help text.
 * parse_arguments works in two passes: read_words goes from left to right, stores flags, values
 * and paths and checks each value alone; check_together then judges the combinations, which needs
 * every word to have been read. The store and check helpers return an optional error, so an empty
 * result means success, and the first error ends the parse. Seen travels beside Arguments and
 * records what Arguments cannot show, such as whether csv was asked for or is the default.
 */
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
        // weakly_canonical follows links in the part of the path that exists and accepts a rest
        // that does not, so an output file not yet written can be compared too. In a folder /w,
        // "./scores.csv" and "/w/scores.csv" both become "/w/scores.csv".
        return std::filesystem::weakly_canonical(std::filesystem::absolute(name, error), error)
            .lexically_normal();
    };
    const auto first = place(a);
    const auto second = place(b);
    return error ? a == b : first == second;
}

// Accepts plain decimal digits only: from_chars skips no blanks and takes no sign for an unsigned
// number, so " 4", "+4" and "-4" all give none.
std::optional<unsigned> jobs_number(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The first test catches an empty text and a number too large for unsigned, the second catches
    // trailing characters: "8x" parses as 8 but stops before the x.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // 0 and 257 are well-formed numbers and are refused only here; 1 and 256 pass.
    if (value < 1 || value > MAX_JOBS) return std::nullopt;
    return value;
}

// A usage error, in the words that follow "orvel-score: " on standard error.
using UsageError = std::string;

// The options that may be given once at most and have no field of their own that
// tells whether they were.
struct Seen {
    bool output = false;
    // Also read by check_fhir_definitions, to which a --format csv that was typed is an error
    // while the csv default is not.
    bool format = false;
    bool jobs = false;
};

// Whether `word` is a path rather than an option: "-" (standard input, named as a
// file), an empty word, and a word that does not begin with "-".
bool is_path(const std::string& word) { return word == "-" || word.empty() || word[0] != '-'; }

// Sets the option without a value that `word` names; false where it names none.
bool take_flag(const std::string& word, Arguments& args) {
    // Flags are compared as whole words, so "--items=yes" is not taken here. It goes on to
    // split_value_option, which names it "--items", and takes_value then refuses it as an unknown
    // option. A flag given twice just sets its field again and is no error.
    if (word == "-h" || word == "--help") {
        args.help = true;
    } else if (word == "--version") {
        args.version = true;
    } else if (word == "--items") {
        args.items = true;
    } else if (word == "--fhir-definitions") {
        args.fhir_definitions = true;
    } else {
        return false;
    }
    return true;
}

// An option that takes a value, as written: -o FILE, -oFILE, --output FILE,
// --output=FILE ... `name` is its long name, to which the short names and the
// other spelling lead; `value` is none where the value is the next word.
struct ValueOption {
    std::string name;
    // An empty value is not the same as none: "--output=" holds an empty text, which store_output
    // refuses, while "--output" holds none and makes read_words take the next word.
    std::optional<std::string> value;
};

// Expects a word that begins with "-" and is longer than that, as is_path has sorted out the
// others. "--jobs=8" and "-j8" both give the name "--jobs" and the value "8". A short option has
// no "=" form: "-o=x" gives the value "=x".
ValueOption split_value_option(const std::string& word) {
    ValueOption option;
    if (word.rfind("--", 0) == 0) {
        const std::size_t equals = word.find('=');
        // Without "=", find gives npos and substr takes the whole word. The split is at the first
        // "=", so a value may hold further ones: "--output=a=b.csv" names the file "a=b.csv".
        option.name = word.substr(0, equals);
        if (equals != std::string::npos) option.value = word.substr(equals + 1);
    } else {
        option.name = word.substr(0, 2);
        if (word.size() > 2) option.value = word.substr(2);
    }
    // From here on only the long names are in use; takes_value and store_value know no others, so
    // a new short name or spelling has to be mapped here.
    if (option.name == "-o") option.name = "--output";
    if (option.name == "-j") option.name = "--jobs";
    if (option.name == "--pseudonymize") option.name = "--pseudonymise";
    return option;
}

// The gate before store_value. It is asked before a value is looked for, so an unknown option is
// reported as unknown and not as lacking a value.
bool takes_value(const std::string& name) {
    return name == "--output" || name == "--format" || name == "--jobs" || name == "--dictionary" ||
           name == "--pseudonymise";
}

// A file that orvel-score writes, named with the ending of session files by
// mistake, would replace a session.
UsageError session_ending_error(std::string_view whose, const std::string& name,
                                std::string_view example) {
    return "the " + std::string(whose) + " file name '" + name +
           "' ends in .ORV, the ending of session files; choose another name, such as " +
           std::string(example);
}

// Stores the table's file name. An error is returned as text and no error as nullopt, the opposite
// sense of a bool for success; nodiscard keeps a caller from dropping the error unnoticed.
[[nodiscard]] std::optional<UsageError> store_output(const std::string& value, Seen& seen,
                                                     Arguments& args) {
    if (seen.output) return "-o is given twice";
    // Set before the value is checked; this makes no difference to the result, as a refused value
    // ends the parse.
    seen.output = true;
    // An empty value comes from "--output=" or from an empty word after -o.
    if (value.empty()) return "-o needs a file name";
    if (has_session_ending(value)) return session_ending_error("table's", value, "scores.csv");
    args.output = value;
    return std::nullopt;
}

// The names are matched exactly, in lower case: "CSV" is refused. args.format keeps its default
// until a name matches.
[[nodiscard]] std::optional<UsageError> store_format(const std::string& value, Seen& seen,
                                                     Arguments& args) {
    if (seen.format) return "--format is given twice";
    seen.format = true;
    if (value == "csv") {
        args.format = Format::csv;
    } else if (value == "jsonl") {
        args.format = Format::jsonl;
    } else if (value == "fhir") {
        args.format = Format::fhir;
    } else {
        return "--format must be csv, jsonl or fhir, not '" + value + "'";
    }
    return std::nullopt;
}

[[nodiscard]] std::optional<UsageError> store_dictionary(const std::string& value,
                                                         Arguments& args) {
    // The optional field itself tells whether the option came before, so Seen has no entry for it.
    // That holds because an empty or refused value never gets as far as being stored: it ends the
    // parse.
    if (args.dictionary) return "--dictionary is given twice";
    if (value.empty()) return "--dictionary needs a file name";
    if (has_session_ending(value)) {
        return session_ending_error("dictionary's", value, "dictionary.csv");
    }
    args.dictionary = value;
    return std::nullopt;
}

// Only the name is stored and checked for being empty; the file is not opened here. Unlike the
// table and the dictionary, the key file may have a name ending in .ORV, and check_files_apart
// keeps the written files from replacing it.
[[nodiscard]] std::optional<UsageError> store_pseudonym_key(const std::string& value,
                                                            Arguments& args) {
    if (args.pseudonym_key) return "--pseudonymise is given twice";
    if (value.empty()) return "--pseudonymise needs a key file";
    args.pseudonym_key = value;
    return std::nullopt;
}

[[nodiscard]] std::optional<UsageError> store_jobs(const std::string& value, Seen& seen,
                                                   Arguments& args) {
    if (seen.jobs) return "--jobs is given twice";
    seen.jobs = true;
    const auto jobs = jobs_number(value);
    if (!jobs) {
        // Quotes the value as typed, since a failed jobs_number does not say whether the text or
        // the range was wrong.
        return "--jobs must be a whole number from 1 to " + std::to_string(MAX_JOBS) + ", not '" +
               value + "'";
    }
    args.jobs = *jobs;
    return std::nullopt;
}

// Stores `value` for the option `name`, one of those that takes_value accepts.
[[nodiscard]] std::optional<UsageError> store_value(const std::string& name,
                                                    const std::string& value, Seen& seen,
                                                    Arguments& args) {
    if (name == "--output") return store_output(value, seen, args);
    if (name == "--format") return store_format(value, seen, args);
    if (name == "--dictionary") return store_dictionary(value, args);
    if (name == "--pseudonymise") return store_pseudonym_key(value, args);
    // What is left must be --jobs, because read_words has asked takes_value first. A name added to
    // takes_value needs a branch of its own above, or its value would be read as a number of jobs.
    return store_jobs(value, seen, args);
}

// Reads every word into `args`: the options, each checked alone, and the paths.
[[nodiscard]] std::optional<UsageError> read_words(const std::vector<std::string>& words,
                                                   Arguments& args, Seen& seen) {
    // Set by "--", after which every word is a path, even one such as "-h" or "-old.orv".
    bool options_end = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // Tested before the options, so paths and options may be mixed in any order, and the paths
        // keep the order in which they were given.
        if (options_end || is_path(word)) {
            args.paths.push_back(word);
            continue;
        }
        // Has to come before split_value_option, which would make "--" an unknown option. Only the
        // first "--" is dropped; a second one is pushed as a path by the test above.
        if (word == "--") {
            options_end = true;
            continue;
        }
        if (take_flag(word, args)) continue;
        ValueOption option = split_value_option(word);
        if (!takes_value(option.name)) return "unknown option '" + word + "'";
        if (!option.value) {
            // The option is the last word, so there is no next word to read.
            if (i + 1 == words.size()) return "option '" + word + "' needs a value";
            // Takes the next word as it is and steps over it, even when it looks like an option:
            // "-o --items" names an output file "--items" and does not set args.items.
            option.value = words[++i];
        }
        if (auto error = store_value(option.name, *option.value, seen, args)) return error;
    }
    return std::nullopt;
}

// --fhir-definitions writes the definitions alone.
[[nodiscard]] std::optional<UsageError> check_fhir_definitions(const Arguments& args,
                                                               const Seen& seen) {
    // Paths, --items, --dictionary and --pseudonymise are refused rather than ignored, while -o
    // and --jobs pass without an error.
    if (!args.paths.empty()) return "--fhir-definitions takes no session file or folder";
    // args.format is csv when no --format was given, so the format alone would refuse a plain
    // --fhir-definitions; seen.format limits the error to a format that was typed. "--format fhir"
    // is allowed, though it changes nothing.
    if (seen.format && args.format != Format::fhir) {
        return "--fhir-definitions writes FHIR; it takes no other --format";
    }
    if (args.items || args.dictionary || args.pseudonym_key) {
        return "--fhir-definitions takes no --items, --dictionary or --pseudonymise";
    }
    return std::nullopt;
}

// Only fhir is limited: --items and --dictionary describe table columns, which a Bundle does not
// have. --pseudonymise is not refused, as it works with each format.
[[nodiscard]] std::optional<UsageError> check_format_options(const Arguments& args) {
    if (args.format == Format::fhir && (args.items || args.dictionary)) {
        // When both options were given, only --items is named in the message.
        return std::string(args.items ? "--items" : "--dictionary") +
               " is for the csv and jsonl tables; --format fhir holds every answer in "
               "its QuestionnaireResponse";
    }
    return std::nullopt;
}

// The files written, the key and the paths scored are all different files.
[[nodiscard]] std::optional<UsageError> check_files_apart(const Arguments& args) {
    // Each option must be present before the names are compared; "scores.csv" and "./scores.csv"
    // count as one file.
    if (args.dictionary && args.output && same_file_name(*args.dictionary, *args.output)) {
        return "--dictionary and -o name the same file '" + *args.output + "'";
    }
    // Replacing the key would lose every research id made with it.
    for (const auto& written : {args.output, args.dictionary}) {
        // Both written files pass through the same test, and an option that was not given is an
        // empty optional and is skipped.
        if (written && args.pseudonym_key && same_file_name(*written, *args.pseudonym_key)) {
            return "'" + *written +
                   "' is the key file of --pseudonymise; the table and "
                   "the dictionary must go to other files";
        }
    }
    // A path to be scored may have any ending, so the .ORV test in store_dictionary is not enough
    // to keep a session file named here from being replaced by the dictionary.
    if (args.dictionary) {
        for (const std::string& path : args.paths) {
            if (same_file_name(*args.dictionary, path)) {
                return "--dictionary names '" + path + "', which is to be scored";
            }
        }
    }
    return std::nullopt;
}

// The options taken together, once every word is read.
[[nodiscard]] std::optional<UsageError> check_together(const Arguments& args, const Seen& seen) {
    // Returns before the other checks because the definitions need no path, which the last check
    // below would demand. The file comparisons are not needed either, as a dictionary and a key
    // are already refused.
    if (args.fhir_definitions) return check_fhir_definitions(args, seen);
    if (auto error = check_format_options(args)) return error;
    if (auto error = check_files_apart(args)) return error;
    // --dictionary alone writes the dictionary and scores nothing.
    if (args.paths.empty() && !(args.dictionary && !args.output)) {
        // "--dictionary d.csv" alone gets past this test; "--dictionary d.csv -o s.csv" does not,
        // because -o asks for a table and a table needs something to score.
        return "no session file or folder is named";
    }
    return std::nullopt;
}

}  // namespace

// Gives either the arguments with an empty error text or an error without arguments, so a caller
// can tell them apart by testing the optional.
ParsedArguments parse_arguments(const std::vector<std::string>& words, unsigned default_jobs) {
    Arguments args;
    // The default is taken as it comes; the range from 1 to MAX_JOBS is applied only to a value
    // given with --jobs.
    args.jobs = default_jobs;
    Seen seen;
    if (auto error = read_words(words, args, seen)) return {std::nullopt, *error};
    // Leaves out check_together, so that "--help" works without a path. The words themselves have
    // been read by then, so "--help --bad" is still an error about "--bad".
    if (args.help || args.version) return {args, {}};
    if (auto error = check_together(args, seen)) return {std::nullopt, *error};
    return {args, {}};
}

// One raw string literal, cut where a value goes in: the default number of jobs, ORVEL_VERSION,
// which must be a string literal because it is joined to its neighbours, and FHIR_BASE. A closing
// parenthesis directly followed by a double quote would end the literal, so the text must not
// contain that pair. The columns, limits and formats are written out by hand: a change in
// table_columns, MAX_JOBS or the option checks does not show here unless the text is changed too.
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
           std::to_string(default_jobs) + R"(: one per
                       core, less two on more than eight cores, which
                       leaves those to the threads that read the folders))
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
not exist; 2 for a usage error (a key file shorter than 32 bytes included), when
the table cannot be written (a failed -o leaves no file behind), or when the
system lets no thread start to read the files (with fewer threads than --jobs
asks for, the run goes on with those it has).
)";
}

}  // namespace orvel::cli
