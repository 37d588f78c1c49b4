// Whose session a file holds: what Save checks before it writes over a file.
#pragma once

#include <string>
#include <string_view>

#include "core/session/session_record.h"

namespace orvel {

// Whether `held` names another patient than `ours`: its last name, first name or
// date of birth is filled in and is not the same text in `ours`, white space around
// either text left aside. A session with none of the three filled in (or only white
// space) names nobody.
bool names_another_patient(const SessionRecord::Patient& held, const SessionRecord::Patient& ours);

// "Anna Müller (born 03/15/1950)": the names that are filled in, or "an unnamed
// patient", and the date of birth as held, left out when it is empty.
std::string patient_description(const SessionRecord::Patient& patient);

// "van_Dijk.ORV holds the session of Anna Müller (born 03/15/1950). Replace it with
// the session of Jan van Dijk (born 07/04/1962)?"
std::string replace_question_text(std::string_view file_name, const SessionRecord::Patient& held,
                                  const SessionRecord::Patient& ours);

}  // namespace orvel
