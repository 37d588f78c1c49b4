// The Results page's sentences as a reader expects them, for the tests of the
// texts, of the page and of the report.
#pragma once

#include <QString>

namespace orvel::testing {

inline QString better_than(const QString& column, const QString& figure) {
    return column + ": Your score is better (lower) than " + figure +
           "% of successful hearing-aid users.";
}

inline QString improvement(const QString& figure) {
    return "Benefit: Your improvement is better than " + figure +
           "% of successful hearing-aid users.";
}

inline const QString NO_UNAIDED = "Unaided: Not enough completed items to compute a global score.";
inline const QString NO_AIDED = "Aided: Not enough completed items to compute a global score.";
inline const QString NO_BENEFIT =
    "Benefit: Not enough completed items to compute the global benefit.";

// The two lines of the note under the results.
inline const QString NOTE = "The results are for patients who use WDRC capable hearing aids.";
inline const QString CITATION =
    "Citation: Normative data for users of WDRC hearing aids, published with the ORVEL "
    "questionnaire.";

}  // namespace orvel::testing
