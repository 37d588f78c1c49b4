/*
 * Runs the real application under a bare root widget, with scripted dialogs and a fixed date in
 * place of the user and the clock. Tests then drive it by clicking a named radio button, switching
 * the notebook's page or setting the choice holders directly.
 */
#include "support/app_fixture.h"

#include <QTabWidget>
#include <QtTest>

namespace orvel::testing {

AppFixture::AppFixture(CivilDate today_date, bool show) {
    // Set before the application is built, so a request for today during its construction already
    // gets the fixed date.
    set_today_for_tests([today_date] { return today_date; });
    root_ = std::make_unique<QWidget>();
    app_ = std::make_unique<OrvelApp>(root_.get(), &dialogs_);
    if (show) {
        root_->show();
        if (!QTest::qWaitForWindowExposed(root_.get())) qWarning("main window not exposed");
    }
}

AppFixture::~AppFixture() {
    // The application holds raw pointers to the root and the dialogs, so it goes first.
    app_.reset();
    root_.reset();
    set_today_for_tests({});
}

bool AppFixture::activate() {
    root_->activateWindow();
    return QTest::qWaitForWindowActive(root_.get());
}

QRadioButton* AppFixture::click_radio(const QString& name) {
    auto* radio = find<QRadioButton>(name);
    if (radio == nullptr) return nullptr;
    // Half the height serves as both coordinates: a button 20 pixels high is clicked at (10, 10),
    // however wide it is.
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(radio->height() / 2, radio->height() / 2));
    return radio;
}

QStringList AppFixture::checked_radios() {
    static const QStringList all = {"gender_male", "gender_female", "gender_other",
                                    "form_A",      "form_B",        "layout_paged",
                                    "layout_all",  "type_unaided",  "type_both"};
    QStringList checked;
    for (const QString& name : all) {
        const auto* button = find<QRadioButton>(name);
        // Stops the run, so a missing button cannot pass for an unchecked one.
        if (button == nullptr) qFatal("radio button %s is missing", qPrintable(name));
        if (button->isChecked()) checked << name;
    }
    return checked;
}

void AppFixture::select_tab(Tab tab) { app_->notebook->setCurrentIndex(tab_index(tab)); }

Tab AppFixture::current_tab() const { return static_cast<Tab>(app_->notebook->currentIndex()); }

void AppFixture::choose(const QString& form, const QString& layout, const QString& test_type) {
    app_->var_form.set(form);
    app_->var_layout.set(layout);
    app_->var_test_type.set(test_type);
}

}  // namespace orvel::testing
