/*
 * Puts one fixed session straight into the app's holders, answer arrays and scores; the scores are
 * assigned, not worked out from the letters.
 */
#include "support/sample_session.h"

#include <QString>

#include "gui/app/orvel_app.h"

namespace orvel::testing {

void fill_session(OrvelApp& app) {
    app.var_first_name.set(QString::fromUtf8("Ren\u00e9e"));
    app.var_last_name.set("Moreau");
    app.var_dob.set("03/04/1950");
    app.var_age.set("76");
    app.var_gender.set("female");
    app.var_clinician.set("Dr. Osei");
    app.var_form.set("A");
    app.var_layout.set("paged");
    app.var_test_type.set("both");
    app.responses_unaided = Answers(18, "C");
    app.responses_aided = Answers(18, "F");
    // Real scores with long decimal forms, as a computation leaves them.
    app.global_unaided = ScoreValue::real(60.0 + 5.0 / 18.0);
    app.global_aided = ScoreValue::real(32.55555555555556);
    // The benefit is the unaided score less the aided one: 60.2778 - 32.5556 = 27.7222.
    app.global_benefit = ScoreValue::real(27.72222222222222);
}

}  // namespace orvel::testing
