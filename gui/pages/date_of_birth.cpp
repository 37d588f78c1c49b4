// The date-of-birth check, the age, and the date picker.
#include <QCalendarWidget>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QTextCharFormat>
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
const QColor WEEKEND_TEXT{"#c00000"};      // 6.5 : 1 on white
const QColor OTHER_MONTH_TEXT{"#707070"};  // 4.9 : 1 on white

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

// The month and year boxes above the calendar, showing `month` and `year_text`.
struct MonthYearRow {
    QWidget* row = nullptr;
    QComboBox* month = nullptr;
    QComboBox* year = nullptr;
};

MonthYearRow build_month_year_row(Bound<QString>& month, Bound<QString>& year_text, int this_year) {
    MonthYearRow boxes;
    boxes.row = new QWidget;
    auto* line = new QHBoxLayout(boxes.row);
    line->setContentsMargins(10, 5, 10, 5);
    line->setSpacing(0);

    boxes.month = new QComboBox;
    boxes.month->setObjectName("dob_month_combo");
    boxes.month->setAccessibleName("Month");
    boxes.month->addItems(MONTH_NAMES);
    boxes.month->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    boxes.month->setMinimumContentsLength(10);
    bind_combo(month, boxes.month);
    box_place(line, boxes.month, pad(0, 0, 5, 0), sticky::West);

    boxes.year = new QComboBox;
    boxes.year->setObjectName("dob_year_combo");
    boxes.year->setAccessibleName("Year");
    for (int year = this_year; year >= FIRST_LISTED_YEAR; --year) {
        boxes.year->addItem(QString::number(year));
    }
    boxes.year->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    boxes.year->setMinimumContentsLength(6);
    bind_combo(year_text, boxes.year);
    // A year outside the list shows as the box's placeholder: in the text colour,
    // since it is the year the calendar shows.
    QPalette palette = boxes.year->palette();
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::ButtonText));
    boxes.year->setPalette(palette);
    box_place(line, boxes.year, {}, sticky::West);
    line->addStretch(1);
    return boxes;
}

// The month calendar, showing and selecting `start`.
QCalendarWidget* build_calendar(const CivilDate& start) {
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName("dob_calendar");
    calendar->setAccessibleName("Date of Birth");
    calendar->setSelectionMode(QCalendarWidget::SingleSelection);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setNavigationBarVisible(false);
    // Any date a date of birth can name, long before the years in the year box.
    calendar->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    calendar->setSelectedDate(to_qdate(start));
    calendar->setCurrentPage(start.year, start.month);
    // Qt paints the weekend in pure red and the days of the months around in the
    // faint grey of disabled text, both under 4.5 : 1 on white; those days can be
    // picked, so they stay readable.
    for (const Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        QTextCharFormat format = calendar->weekdayTextFormat(day);
        format.setForeground(WEEKEND_TEXT);
        calendar->setWeekdayTextFormat(day, format);
    }
    QPalette palette = calendar->palette();
    palette.setColor(QPalette::Disabled, QPalette::Text, OTHER_MONTH_TEXT);
    calendar->setPalette(palette);
    return calendar;
}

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

bool OrvelApp::_dob_checked_before_writing() {
    const DobVerdict verdict = check_dob(utf8(var_dob.get()), today()).verdict;
    _on_dob_changed();
    return verdict == DobVerdict::empty || verdict == DobVerdict::accepted;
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
    _start_picker_holders(start);

    auto* layout = new QVBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const MonthYearRow boxes = build_month_year_row(*month_var, *year_text_, now.year);
    layout->addWidget(boxes.row);
    dob_calendar_ = build_calendar(start);
    box_place(layout, dob_calendar_, pad(10));
    auto* ok_button = new QPushButton("OK");
    ok_button->setObjectName("dob_ok_button");
    ok_button->setDefault(true);
    box_place(layout, ok_button, pad(0, 0, 0, 10), sticky::Centre);

    QObject::connect(boxes.month, &QComboBox::activated, picker, [this] { update_calendar(); });
    QObject::connect(boxes.year, &QComboBox::activated, picker, [this] { update_calendar(); });
    // The calendar also turns its page when a day of the next or previous month is
    // clicked or the arrow keys leave the month; the boxes then name that month.
    QObject::connect(dob_calendar_, &QCalendarWidget::currentPageChanged, picker,
                     [this](int year, int month) {
                         month_var->set(MONTH_NAMES[month - 1]);
                         year_var->set(year);
                     });
    QObject::connect(ok_button, &QPushButton::clicked, picker, [this] { on_ok(); });

    // Modal to the whole application, but shown without waiting for it to close.
    picker->setWindowModality(Qt::ApplicationModal);
    picker->show();
}

void OrvelApp::_start_picker_holders(const CivilDate& start) {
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
