// The Results page's sentences as a reader expects them, for the tests of the
// texts, of the page and of the report.
#pragma once

#include <QString>
#include <QStringList>

namespace orvel::testing {

inline const QString DASH = QStringLiteral("\u2013");

// The six value and interpretation lines of a Results page that shows no scores,
// in order: unaided, aided and benefit values, then their interpretations.
inline const QStringList INITIAL_RESULTS = {"Unaided Global: " + DASH,
                                            "Aided Global: " + DASH,
                                            "Global Benefit (Unaided " + DASH + " Aided): " + DASH,
                                            "Unaided interpretation will appear here.",
                                            "Aided interpretation will appear here.",
                                            "Global benefit interpretation will appear here."};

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
