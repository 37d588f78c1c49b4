/*
 * Compares the patient a session file holds with the current one and words the question about
 * replacing that session. The functions trim text the same way, so surrounding white space neither
 * counts as a difference nor shows in the wording.
 */
#include "core/session/patient_identity.h"

#include "core/text/utf8.h"

namespace orvel {

bool names_another_patient(const SessionRecord::Patient& held, const SessionRecord::Patient& ours) {
    // White space around a text is no part of it, as the question that names the
    // two patients shows them.
    auto differs = [](std::string_view theirs, std::string_view mine) {
        const std::string_view held_text = trim_whitespace(theirs);
        // The test is one-sided: an empty held field never differs, while a filled one differs
        // from an empty one of ours. Letter case counts, so "Anna" and "anna" differ.
        return !held_text.empty() && held_text != trim_whitespace(mine);
    };
    return differs(held.last_name, ours.last_name) || differs(held.first_name, ours.first_name) ||
           differs(held.dob, ours.dob);
}

std::string patient_description(const SessionRecord::Patient& patient) {
    std::string names;
    for (const std::string_view name :
         {trim_whitespace(patient.first_name), trim_whitespace(patient.last_name)}) {
        if (name.empty()) continue;
        // The space goes in only between two names, so a single name has none beside it.
        if (!names.empty()) names += ' ';
        names += name;
    }
    std::string description = names.empty() ? "an unnamed patient" : names;
    const std::string_view dob = trim_whitespace(patient.dob);
    if (!dob.empty()) {
        description += " (born ";
        description += dob;
        description += ')';
    }
    return description;
}

std::string replace_question_text(std::string_view file_name, const SessionRecord::Patient& held,
                                  const SessionRecord::Patient& ours) {
    std::string text(file_name);
    text += " holds the session of " + patient_description(held) +
            ". Replace it with the session of " + patient_description(ours) + "?";
    return text;
}

}  // namespace orvel
