// The command line of orvel-score.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvel::cli {

enum class Format { csv, jsonl, fhir };

struct Arguments {
    std::optional<std::string> output;  // -o FILE; standard output without it
    Format format = Format::csv;
    unsigned jobs = 1;
    bool items = false;                        // --items
    std::optional<std::string> dictionary;     // --dictionary FILE
    std::optional<std::string> pseudonym_key;  // --pseudonymise KEYFILE
    bool fhir_definitions = false;             // --fhir-definitions
    std::vector<std::string> paths;
    bool help = false;
    bool version = false;
};

struct ParsedArguments {
    std::optional<Arguments> arguments;
    std::string error;  // a usage error, when there are no arguments
};

// `default_jobs` is what --jobs is without the option.
ParsedArguments parse_arguments(const std::vector<std::string>& words, unsigned default_jobs);

// The --help text, which names `default_jobs`.
std::string help_text(unsigned default_jobs);

inline constexpr unsigned MAX_JOBS = 256;

}  // namespace orvel::cli
