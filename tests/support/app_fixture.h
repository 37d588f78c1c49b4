// The real application object with the dialogs double and a fixed today.
#pragma once

#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

#include "core/patient/today.h"
#include "gui/app/orvel_app.h"
#include "support/fake_dialogs.h"

namespace orvel::testing {

inline constexpr CivilDate FIXED_TODAY{2026, 12, 20};

// The four tabs in their order on the tab strip.
inline constexpr Tab EVERY_TAB[] = {Tab::patient, Tab::items, Tab::results, Tab::open};

class AppFixture {
public:
    // Builds the main window and the application object, with today fixed at
    // `today_date`. With `show` the main window is shown and exposed.
    explicit AppFixture(CivilDate today_date = FIXED_TODAY, bool show = true);
    ~AppFixture();

    OrvelApp& app() { return *app_; }
    QWidget& root() { return *root_; }
    FakeDialogs& dialogs() { return dialogs_; }

    // Makes the main window the active one, so that keyboard focus moves and keys
    // arrive as a user sees them. False when the window did not become active.
    bool activate();

    // Selects `tab` as a user would (runs the tab dispatch).
    void select_tab(Tab tab);
    // The tab shown.
    Tab current_tab() const;

    // Sets the three choices through their holders.
    void choose(const QString& form, const QString& layout, const QString& test_type);

    template <typename T>
    T* find(const QString& name) {
        return root_->findChild<T*>(name);
    }

    // Clicks the radio button of this name on its indicator, as a user does: the
    // middle of a wide button with a short text lies outside the area a click
    // chooses in. Returns the button, or nullptr when there is none of that name.
    QRadioButton* click_radio(const QString& name);

    // Which of the nine patient and choice radio buttons (gender, form, layout and
    // test type) are checked, by name, in their order on the page.
    QStringList checked_radios();

private:
    FakeDialogs dialogs_;
    std::unique_ptr<QWidget> root_;
    std::unique_ptr<OrvelApp> app_;
};

}  // namespace orvel::testing
