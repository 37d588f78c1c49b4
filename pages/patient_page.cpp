// The Patient page: the patient's details and the three configuration choices.
#include <QRadioButton>

#include "app/orvel_app.h"
#include "app/page_card.h"

namespace orvel {

void OrvelApp::_build_patient_tab() { make_page_card(tab_patient, bg_color); }

void OrvelApp::_clear_all_radio_groups() {
    var_gender.set("");
    var_form.set("");
    var_layout.set("");
    var_test_type.set("");
    for (const auto* list : {&gender_radios, &form_radios, &layout_radios, &type_radios}) {
        for (QRadioButton* button : *list) {
            if (button->group() != nullptr) uncheck_all(button->group());
        }
    }
}

}  // namespace orvel
