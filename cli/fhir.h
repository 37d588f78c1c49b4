// FHIR R4 output: a Bundle of type "collection" per session file (Patient,
// QuestionnaireResponse and an Observation per computed score), and the Bundle of
// definitions (the Questionnaire of each form and ORVEL's code systems) that a
// record system loads first.
//
// ORVEL claims no external code for the questionnaire or its scores: everything
// is named under ORVEL's own canonical base, FHIR_BASE.
#pragma once

#include <string>
#include <string_view>

#include "cli/pseudonym.h"
#include "core/session/session_record.h"

namespace orvel::cli {

inline constexpr std::string_view FHIR_BASE = "http://orvel.vantelle.invalid/fhir";
// The version of the questionnaire's definition: its items, texts and answers.
inline constexpr std::string_view QUESTIONNAIRE_VERSION = "1.0.0";

// The canonical URL of the Questionnaire of the form with `form_code` ("A" is
// Form A, every other code Form B), without its version.
std::string questionnaire_url(std::string_view form_code);
const std::string& answer_system();       // .../CodeSystem/answer: "A" to "G"
const std::string& score_system();        // .../CodeSystem/score: the scores, their figure
const std::string& research_id_system();  // the identifier system of research ids

// Appends the session's Bundle on one line, and its line feed. `file_bytes` are
// the bytes the record was read from: the resources' ids are name-based UUIDs of
// their SHA-256. With a `key` (--pseudonymise) the ids are made from their
// HMAC-SHA-256 under the key instead, so that they cannot be linked to the ids of
// the same file's identified output; the Patient has the research id as its
// identifier in place of a name and birth date, and the clinician is left out.
void append_fhir_bundle(std::string& out, std::string_view file_bytes, const SessionRecord& record,
                        const ResearchKey* key = nullptr);

// The definitions Bundle on one line, with its line feed.
std::string fhir_definitions_bundle();

// A text as FHIR output writes it: each control character (U+0000 to U+001F,
// U+007F to U+009F, tabs and line breaks included) becomes a blank, and white
// space at either end is dropped. An element whose text is then empty is left out.
std::string fhir_text(std::string_view text);

}  // namespace orvel::cli
