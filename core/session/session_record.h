// The session record: everything one administration produced, as it is written to
// and read from a session file.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/questionnaire/score_value.h"

namespace orvel {

struct SessionRecord {
    std::string app_name;
    std::string publisher;

    struct Patient {
        std::string first_name;
        std::string last_name;
        std::optional<std::string> test_date;  // absent only when a file lacks it
        std::string dob;
        std::string age;
        std::string gender;
        std::string clinician;
        friend bool operator==(const Patient&, const Patient&) = default;
    } patient;

    struct Config {
        std::string form;
        std::string layout;
        std::string test_type;
        friend bool operator==(const Config&, const Config&) = default;
    } config;

    // Absent only when a file lacks them.
    std::optional<std::vector<std::string>> responses_unaided;
    std::optional<std::vector<std::string>> responses_aided;

    struct Scores {
        StoredScore global_unaided;
        StoredScore global_aided;
        StoredScore global_benefit;
        friend bool operator==(const Scores&, const Scores&) = default;
    } scores;

    friend bool operator==(const SessionRecord&, const SessionRecord&) = default;
};

}  // namespace orvel
