#include "gui/app/orvel_app.h"

#include <QDialog>
#include <QEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "core/patient/today.h"
#include "core/questionnaire/constants.h"
#include "core/session/session_record.h"
#include "gui/app/accessible_roles.h"
#include "gui/app/event_hook.h"
#include "gui/app/layout_helpers.h"
#include "gui/app/page_card.h"
#include "gui/app/qt_text.h"
#include "gui/app/spoken_combo.h"
#include "gui/app/style.h"
#include "gui/app/tooltip.h"

namespace orvel {
namespace {

// The notebook. A page whose size hint changes (its fonts rescaled, a new page
// built into a tab) asks the tab widget to lay out again, and QTabWidget then
// places its tab bar and its pages anew and repaints itself whole, the frame
// around the page and the tab bar. Where the tab bar and the pages would stay
// where they are, this tab widget passes the new size hint on to its own parent
// and leaves the rest as it is.
class Notebook : public QTabWidget {
public:
    explicit Notebook(QWidget* parent) : QTabWidget(parent) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && isVisible() && places_stay()) {
            updateGeometry();
            return true;
        }
        return QTabWidget::event(event);
    }

private:
    // Whether the tab bar and the pages have the places a layout would give them.
    bool places_stay() {
        auto* pages =
            findChild<QStackedWidget*>("qt_tabwidget_stackedwidget", Qt::FindDirectChildrenOnly);
        if (pages == nullptr || cornerWidget(Qt::TopLeftCorner) != nullptr ||
            cornerWidget(Qt::TopRightCorner) != nullptr) {
            return false;
        }
        QStyleOptionTabWidgetFrame option;
        initStyleOption(&option);
        return style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this) ==
                   tabBar()->geometry() &&
               style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this) ==
                   pages->geometry();
    }
};

}  // namespace

OrvelApp::OrvelApp(QWidget* main_window, Dialogs* dialogs)
    : root(main_window), lifetime_(std::make_unique<QObject>()), dialogs_(dialogs) {
    if (dialogs_ == nullptr) {
        own_dialogs_ = std::make_unique<QtDialogs>(root);
        dialogs_ = own_dialogs_.get();
    }
    speak_combo_boxes_by_name();  // before the first combo box is built
    install_accessible_roles();
    _set_up_main_window();
    logo_img = load_logo();
    var_date_today.set(qtext(date_text(today())));

    _build_notebook();
    _build_patient_tab();
    _build_results_tab();
    _build_load_tab();
    // No gender, form, layout or test type is chosen when the window first shows.
    _clear_all_radio_groups();

    _build_status_bar();
    _watch_session_changes();
    _guard_close();
    _add_shortcuts();
}

void OrvelApp::_set_up_main_window() {
    root->setWindowTitle(qtext(APP_NAME));
    root->setAccessibleName(qtext(APP_NAME));
    root->resize(base_width, base_height);
    root->setMinimumSize(900, 550);
    set_background(root, bg_color);  // the 10-pixel band around the notebook
    _watch_configure_events();
    use_themed_style();
}

void OrvelApp::_build_notebook() {
    // The notebook in its 10-pixel band; the status bar below it (_build_status_bar).
    auto* root_layout = new QVBoxLayout(root);
    root_layout->setContentsMargins(0, 0, 0, 0);
    root_layout->setSpacing(0);
    auto* band = new QVBoxLayout;
    band->setContentsMargins(10, 10, 10, 10);
    root_layout->addLayout(band);
    notebook = new Notebook(root);
    notebook->setObjectName("notebook");
    notebook->setAccessibleName("Session tabs");
    band->addWidget(notebook);

    auto add_tab = [this](const char* name, const char* text) {
        auto* tab = new QWidget;
        tab->setObjectName(name);
        notebook->addTab(tab, text);
        return tab;
    };
    // In the order of Tab.
    tab_patient = add_tab("tab_patient", "Patient");
    tab_items = add_tab("tab_items", "Items");
    tab_results = add_tab("tab_results", "Results");
    tab_load = add_tab("tab_load", "Open");
    auto* items_layout = new QVBoxLayout(tab_items);  // the Items pages are built into it
    items_layout->setContentsMargins(0, 0, 0, 0);
    notebook->setCurrentIndex(tab_index(Tab::patient));
    // The wheel never changes the tab: a turn meant to scroll a page must not run
    // the tab dispatch. Over the tab strip it scrolls the all-items page, where one
    // is built (its wheel rule sees every wheel event first), and nothing else.
    notebook->tabBar()->installEventFilter(new EventHook(
        notebook, [](QObject*, QEvent* event) { return event->type() == QEvent::Wheel; }));

    tab_tooltip = std::make_unique<Tooltip>(root, "Patient Information");
    _watch_notebook_pointer();
    QObject::connect(notebook, &QTabWidget::currentChanged, lifetime(),
                     [this] { on_tab_changed(); });
}

OrvelApp::~OrvelApp() {
    // The pages and the date picker call back into this object; they go with it.
    lifetime_.reset();
    tab_tooltip.reset();
    delete dob_picker_.data();
    delete notebook;
}

void OrvelApp::on_tab_changed() {
    switch (static_cast<Tab>(notebook->currentIndex())) {
        case Tab::items:
            if (var_form.get().isEmpty() || var_layout.get().isEmpty() ||
                var_test_type.get().isEmpty()) {
                _clear_items_tab();
            } else {
                refresh_items_content();
            }
            break;
        case Tab::results:
            if (mode == Layout::all) _copy_all_page_answers_to_arrays();
            update_results();
            break;
        case Tab::patient:
        case Tab::open:
            break;  // entering them runs nothing
    }
}

}  // namespace orvel
