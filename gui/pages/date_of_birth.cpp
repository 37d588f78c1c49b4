// The date-of-birth check, the age, and the date picker.
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include "core/patient/dob_rules.h"
#include "core/patient/today.h"
#include "gui/app/layout_helpers.h"
#include "gui/app/orvel_app.h"
#include "gui/app/qt_text.h"

namespace orvel {
namespace {

const QStringList MONTH_NAMES = {"January",   "February", "March",    "April",
                                 "May",       "June",     "July",     "August",
                                 "September", "October",  "November", "December"};

constexpr int FIRST_LISTED_YEAR = 1900;

QDate to_qdate(const CivilDate& date) { return QDate(date.year, date.month, date.day); }

// Clears a flag when it goes out of scope, however the scope is left.
class FlagGuard {
public:
    explicit FlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagGuard() { flag_ = false; }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool& flag_;
};

}  // namespace

void OrvelApp::_on_dob_changed() {
    // A message box of this check takes focus from the entry, which would check the
    // same text again.
    if (dob_checking_) return;

    const DobCheck check = check_dob(utf8(var_dob.get()), today());
    QString message;
    switch (check.verdict) {
        case DobVerdict::empty:
            var_age.set("");
            return;
        case DobVerdict::accepted:
            var_age.set(QString::number(check.age));
            return;
        case DobVerdict::bad_form:
            message = "Please enter date of birth as MM/DD/YYYY.";
            break;
        case DobVerdict::after_today:
            message = "Date of birth cannot be after today's date.";
            break;
    }
    {
        FlagGuard checking(dob_checking_);
        dialogs().error("Invalid date", message);
    }
    var_dob.set("");
    var_age.set("");
}

void OrvelApp::open_dob_calendar() {
    if (dob_picker_) {  // already open
        dob_picker_->raise();
        dob_picker_->activateWindow();
        return;
    }

    auto* picker = new QDialog(root);
    dob_picker_ = picker;
    picker->setObjectName("dob_picker");
    picker->setWindowTitle("Select Date of Birth");
    picker->setAttribute(Qt::WA_DeleteOnClose);
    set_background(picker, Qt::white);

    const CivilDate now = today();
    const CivilDate start = read_date_text(utf8(var_dob.get())).value_or(now);

    month_var = std::make_unique<Bound<QString>>(MONTH_NAMES[start.month - 1]);
    year_var = std::make_unique<Bound<int>>(start.year);
    year_text_ = std::make_unique<Bound<QString>>(QString::number(start.year));
    year_var->follow(year_text_.get(), [this](int year) {
        const QString text = QString::number(year);
        if (year_text_->get() != text) year_text_->set(text);
    });
    year_text_->follow(year_var.get(), [this](const QString& text) {
        bool ok = false;
        const int year = text.toInt(&ok);
        if (ok && year_var->get() != year) year_var->set(year);
    });

    auto* layout = new QVBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* combos = new QWidget;
    auto* combo_row = new QHBoxLayout(combos);
    combo_row->setContentsMargins(10, 5, 10, 5);
    combo_row->setSpacing(0);
    auto* month_combo = new QComboBox;
    month_combo->setObjectName("dob_month_combo");
    month_combo->setAccessibleName("Month");
    month_combo->addItems(MONTH_NAMES);
    month_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    month_combo->setMinimumContentsLength(10);
    bind_combo(*month_var, month_combo);
    box_place(combo_row, month_combo, pad(0, 0, 5, 0), sticky::West);
    auto* year_combo = new QComboBox;
    year_combo->setObjectName("dob_year_combo");
    year_combo->setAccessibleName("Year");
    for (int year = now.year; year >= FIRST_LISTED_YEAR; --year) {
        year_combo->addItem(QString::number(year));
    }
    year_combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    year_combo->setMinimumContentsLength(6);
    bind_combo(*year_text_, year_combo);
    {
        // A year outside the list shows as the box's placeholder: in the text
        // colour, since it is the year the calendar shows.
        QPalette palette = year_combo->palette();
        palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::ButtonText));
        year_combo->setPalette(palette);
    }
    box_place(combo_row, year_combo, {}, sticky::West);
    combo_row->addStretch(1);
    layout->addWidget(combos);

    auto* calendar = new QCalendarWidget;
    dob_calendar_ = calendar;
    calendar->setObjectName("dob_calendar");
    calendar->setAccessibleName("Date of Birth");
    calendar->setSelectionMode(QCalendarWidget::SingleSelection);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setNavigationBarVisible(false);
    // Any date a date of birth can name, long before the years in the year box.
    calendar->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    calendar->setSelectedDate(to_qdate(start));
    calendar->setCurrentPage(start.year, start.month);
    box_place(layout, calendar, pad(10));

    auto* ok_button = new QPushButton("OK");
    ok_button->setObjectName("dob_ok_button");
    ok_button->setDefault(true);
    box_place(layout, ok_button, pad(0, 0, 0, 10), sticky::Centre);

    QObject::connect(month_combo, &QComboBox::activated, picker, [this] { update_calendar(); });
    QObject::connect(year_combo, &QComboBox::activated, picker, [this] { update_calendar(); });
    // The calendar also turns its page when a day of the next or previous month is
    // clicked or the arrow keys leave the month; the boxes then name that month.
    QObject::connect(calendar, &QCalendarWidget::currentPageChanged, picker,
                     [this](int year, int month) {
                         month_var->set(MONTH_NAMES[month - 1]);
                         year_var->set(year);
                     });
    QObject::connect(ok_button, &QPushButton::clicked, picker, [this] { on_ok(); });

    // Modal to the whole application, but shown without waiting for it to close.
    picker->setWindowModality(Qt::ApplicationModal);
    picker->show();
}

void OrvelApp::update_calendar() {
    if (!dob_calendar_ || !month_var || !year_var) return;
    const auto month = MONTH_NAMES.indexOf(month_var->get());
    if (month < 0) return;
    dob_calendar_->setCurrentPage(year_var->get(), static_cast<int>(month) + 1);
}

void OrvelApp::on_ok() {
    if (!dob_calendar_) return;
    const QDate picked = dob_calendar_->selectedDate();
    var_dob.set(qtext(date_text({picked.year(), picked.month(), picked.day()})));
    _on_dob_changed();
    if (dob_picker_) dob_picker_->accept();
}

}  // namespace orvel
