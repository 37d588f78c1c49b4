// The Results page: global scores, benefit, their interpretation and the chart of
// the scores against the norms.
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/results/results_text.h"
#include "gui/app/layout_helpers.h"
#include "gui/app/orvel_app.h"
#include "gui/app/page_card.h"
#include "gui/app/qt_text.h"
#include "gui/app/wrap_label.h"
#include "gui/pages/norms_chart_view.h"

namespace orvel {
namespace {

constexpr int INTERPRETATION_WRAP = 800;
constexpr int CITATION_WRAP = 900;

// Grid row 3 of the card. The interpretation lines stack from the top of the row
// and the chart of the scores against the norms stands below them, as tall as
// the chart asks where the row has the room and down to its least height where it
// has not. The citation note keeps its natural size at the left, centred in the
// height of the row less the 10 pixels below it; where the lines and the chart
// reach that far, the note stands below them instead of covering them.
class InterpretationCellLayout : public QLayout {
public:
    InterpretationCellLayout(QWidget* parent, QWidget* lines, QWidget* chart, QWidget* note)
        : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
        addWidget(lines);
        addWidget(chart);
        addWidget(note);
    }
    ~InterpretationCellLayout() override {
        while (QLayoutItem* item = takeAt(0)) delete item;
    }

    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override {
        if (index < 0 || index >= count()) return nullptr;
        return items_[static_cast<std::size_t>(index)];
    }
    QLayoutItem* takeAt(int index) override {
        if (index < 0 || index >= count()) return nullptr;
        QLayoutItem* item = items_[static_cast<std::size_t>(index)];
        items_.erase(items_.begin() + index);
        return item;
    }

    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0)).height; }

    QSize sizeHint() const override {
        int width = 0;
        for (QLayoutItem* item : items_) width = std::max(width, item->sizeHint().width());
        width += HORIZONTAL;
        return {width, heightForWidth(width)};
    }
    QSize minimumSize() const override {
        int width = 0;
        for (QLayoutItem* item : items_) width = std::max(width, item->minimumSize().width());
        return {width + HORIZONTAL, heightForWidth(sizeHint().width())};
    }

    void setGeometry(const QRect& rect) override {
        QLayout::setGeometry(rect);
        const Placement placement = place(rect);
        if (QLayoutItem* lines = item(LINES)) lines->setGeometry(placement.lines);
        if (QLayoutItem* chart = item(CHART)) chart->setGeometry(placement.chart);
        if (QLayoutItem* note = item(NOTE)) note->setGeometry(placement.note);
    }

private:
    static constexpr int LINES = 0;
    static constexpr int CHART = 1;
    static constexpr int NOTE = 2;
    static constexpr int HORIZONTAL = 40;  // 20 on each side, for all three
    static constexpr QMargins LINES_MARGINS{20, 10, 20, 20};
    static constexpr QMargins NOTE_MARGINS{20, 0, 20, 10};
    static constexpr int NOTE_GAP = 10;  // at least, between the chart and the note

    struct Placement {
        QRect lines;
        QRect chart;
        QRect note;
        int height = 0;  // the least height that holds all three without overlap
    };

    QLayoutItem* item(int index) const {
        QLayoutItem* found = itemAt(index);
        return found != nullptr && !found->isEmpty() ? found : nullptr;
    }

    static int height_at(const QLayoutItem* item, int width) {
        return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    }

    Placement place(const QRect& rect) const {
        Placement p;
        const QRect lines_area = rect.marginsRemoved(LINES_MARGINS);
        const int width = std::max(0, lines_area.width());
        int lines_height = 0;
        if (const QLayoutItem* lines = item(LINES)) lines_height = height_at(lines, width);
        p.lines = QRect(lines_area.left(), lines_area.top(), width, lines_height);
        int clear = lines_area.top() + lines_height;  // the note stands no higher
        p.height = LINES_MARGINS.top() + lines_height + LINES_MARGINS.bottom();

        const QLayoutItem* note = item(NOTE);
        const QRect note_area = rect.marginsRemoved(NOTE_MARGINS);
        const int note_width = note != nullptr ? std::clamp(note->sizeHint().width(), 0,
                                                            std::max(0, note_area.width()))
                                               : 0;
        const int note_height = note != nullptr ? height_at(note, note_width) : 0;

        if (const QLayoutItem* chart = item(CHART)) {
            const int top = clear + LINES_MARGINS.bottom();
            const int below = note != nullptr ? NOTE_GAP + note_height + NOTE_MARGINS.bottom() : 0;
            const int least = chart->minimumSize().height();
            const int most = std::max(least, chart->sizeHint().height());
            const int height = std::clamp(rect.bottom() + 1 - top - below, least, most);
            p.chart = QRect(lines_area.left(), top, width, height);
            clear = top + height + NOTE_GAP;
            p.height = top - rect.top() + least + below;
        }

        if (note != nullptr) {
            const int centred = note_area.top() + (note_area.height() - note_height) / 2;
            const int top = std::max(centred, clear);
            p.note = QRect(note_area.left(), top, note_width, note_height);
            p.height = std::max(p.height, top - rect.top() + note_height + NOTE_MARGINS.bottom());
        }
        return p;
    }

    std::vector<QLayoutItem*> items_;
};

QLabel* make_value_line(std::string_view text, NamedFont& font, const char* name) {
    auto* label = new QLabel(qtext(text));
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(0, 2, 0, 2);
    font.apply(label);
    return label;
}

QLabel* make_interpretation_line(std::string_view text, NamedFont& font, const char* name) {
    auto* label = new WrapLabel(qtext(text), INTERPRETATION_WRAP);
    label->setObjectName(name);
    label->setContentsMargins(0, 0, 0, 8);
    font.apply(label);
    return label;
}

QWidget* make_citation_note() {
    auto* note = new WrapLabel(qtext(citation_note_text()), CITATION_WRAP);
    note->setObjectName("citation_note");
    note->setFont(QFont("Arial", 9));  // fixed: the page's font scaling leaves it alone
    QPalette palette = note->palette();
    // A grey dark enough to read on the white card (5.7 : 1); a lighter one
    // reads at less than 4.5 : 1.
    palette.setColor(QPalette::WindowText, QColor("#666666"));
    note->setPalette(palette);
    set_background(note, Qt::white);
    return note;
}

// A white block whose lines stack from its top, each at its left edge.
QWidget* make_block(std::initializer_list<QLabel*> lines, bool stack_from_top) {
    auto* block = new QWidget;
    set_background(block, Qt::white);
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QLabel* line : lines) layout->addWidget(line, 0, Qt::AlignLeft);
    if (stack_from_top) layout->addStretch(1);
    return block;
}

// The three value lines and, below them, how many answers each score rests on.
QWidget* build_value_lines(OrvelApp& app) {
    app.lbl_unaided_val =
        make_value_line(INITIAL_UNAIDED_VALUE_TEXT, app.font_label, "lbl_unaided_val");
    app.lbl_aided_val = make_value_line(INITIAL_AIDED_VALUE_TEXT, app.font_label, "lbl_aided_val");
    app.lbl_benefit_val =
        make_value_line(INITIAL_BENEFIT_VALUE_TEXT, app.font_label, "lbl_benefit_val");
    // Shown from the first computation on.
    app.lbl_answered = make_value_line("", app.font_small, "lbl_answered");
    app.lbl_answered->setContentsMargins(0, 4, 0, 0);
    app.lbl_answered->hide();
    return make_block(
        {app.lbl_unaided_val, app.lbl_aided_val, app.lbl_benefit_val, app.lbl_answered}, false);
}

// The interpretation lines, the chart of the scores against the norms below them,
// and the citation note.
QWidget* build_interpretation_cell(OrvelApp& app) {
    app.lbl_unaided_interp = make_interpretation_line(INITIAL_UNAIDED_INTERPRETATION_TEXT,
                                                      app.font_small, "lbl_unaided_interp");
    app.lbl_aided_interp = make_interpretation_line(INITIAL_AIDED_INTERPRETATION_TEXT,
                                                    app.font_small, "lbl_aided_interp");
    app.lbl_benefit_interp = make_interpretation_line(INITIAL_BENEFIT_INTERPRETATION_TEXT,
                                                      app.font_small, "lbl_benefit_interp");
    QWidget* interpretation =
        make_block({app.lbl_unaided_interp, app.lbl_aided_interp, app.lbl_benefit_interp}, true);
    auto* cell = new QWidget;
    cell->setObjectName("interpretation_cell");
    app.results_chart = new NormsChartView;
    app.results_chart->setObjectName("results_chart");
    app.font_small.apply(app.results_chart);
    new InterpretationCellLayout(cell, interpretation, app.results_chart, make_citation_note());
    return cell;
}

// The save commands, for as long as `context` lives. Built left to right; they
// read "Save As...", "Save", "Save as PDF...".
QWidget* build_save_buttons(OrvelApp& app, QObject* context) {
    auto* buttons = new QWidget;
    set_background(buttons, Qt::white);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const struct {
        const char* text;
        const char* name;
        void (OrvelApp::*command)();
    } commands[] = {{"Save As...", "btn_save_as", &OrvelApp::save_file_as},
                    {"Save", "btn_save", &OrvelApp::save_file_quick},
                    {"Save as PDF...", "btn_save_pdf", &OrvelApp::save_as_pdf}};
    for (const auto& command : commands) {
        auto* button = new QPushButton(command.text);
        button->setObjectName(command.name);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, context,
                         [&app, run = command.command] { (app.*run)(); });
        box_place(row, button, pad(5, 0, 5, 0));
    }
    return buttons;
}

}  // namespace

void OrvelApp::_build_results_tab() {
    const PageCard page = make_page_card(tab_results, bg_color);
    results_card = page.card;
    results_card->setObjectName("results_card");
    QGridLayout* grid = page.grid;

    add_page_header(grid, logo_img, 0, 2);
    add_page_title(grid, font_title, "Global Score-Frequency of Problems", "results_title", 2);
    grid_place(grid, build_value_lines(*this), 2, 0, pad(20, 5, 20, 10), sticky::West, 1, 2);
    grid->addWidget(build_interpretation_cell(*this), 3, 0, 1, 2);
    grid_place(grid, build_save_buttons(*this, results_card), 4, 0, pad(20, 0, 20, 15),
               sticky::East, 1, 2);

    grid->setColumnStretch(0, 1);
    grid->setRowStretch(3, 1);
}

void OrvelApp::update_results() {
    const QString form = var_form.get();
    if (form.isEmpty()) return;

    const TestType type = test_type_for_code(utf8(var_test_type.get()));
    const GlobalScores scores =
        compute_global_scores(responses_unaided, responses_aided, utf8(form), type);
    auto stored = [](const std::optional<double>& value) -> StoredScore {
        if (!value) return std::nullopt;
        return ScoreValue::real(*value);
    };
    global_unaided = stored(scores.unaided);
    global_aided = stored(scores.aided);
    global_benefit = stored(scores.benefit);
    scores_stale = false;

    _show_results(interpretation_figures(scores, type));
}

void OrvelApp::_show_results(const InterpretationFigures& figures) {
    const GlobalScores scores{score_number(global_unaided), score_number(global_aided),
                              score_number(global_benefit)};
    const TestType type = test_type_for_code(utf8(var_test_type.get()));
    const ResultsTexts texts = results_texts(scores, figures, type);

    lbl_unaided_val->setText(qtext(texts.unaided_value));
    // The aided and benefit lines sit after the unaided ones in each block, so
    // showing them again reads unaided, aided, benefit. Hidden, they keep their texts.
    const bool both = texts.aided.has_value();
    for (QLabel* line : {lbl_aided_val, lbl_benefit_val, lbl_aided_interp, lbl_benefit_interp}) {
        line->setVisible(both);
    }
    if (both) {
        lbl_aided_val->setText(qtext(texts.aided->aided_value));
        lbl_benefit_val->setText(qtext(texts.aided->benefit_value));
    }
    lbl_unaided_interp->setText(qtext(texts.unaided_interpretation));
    if (both) {
        lbl_aided_interp->setText(qtext(texts.aided->aided_interpretation));
        lbl_benefit_interp->setText(qtext(texts.aided->benefit_interpretation));
    }

    lbl_answered->setText(qtext(answered_items_text(answered_count(responses_unaided),
                                                    answered_count(responses_aided), type,
                                                    current_questions.size())));
    lbl_answered->show();
    results_chart->set_chart(norms_chart(scores, figures));
}

// Everything the page shows goes back to how it was built: a New Session shows no
// trace of the patient before.
void OrvelApp::_reset_results_page() {
    const std::pair<QLabel*, std::string_view> initial[] = {
        {lbl_unaided_val, INITIAL_UNAIDED_VALUE_TEXT},
        {lbl_aided_val, INITIAL_AIDED_VALUE_TEXT},
        {lbl_benefit_val, INITIAL_BENEFIT_VALUE_TEXT},
        {lbl_unaided_interp, INITIAL_UNAIDED_INTERPRETATION_TEXT},
        {lbl_aided_interp, INITIAL_AIDED_INTERPRETATION_TEXT},
        {lbl_benefit_interp, INITIAL_BENEFIT_INTERPRETATION_TEXT}};
    for (const auto& [line, text] : initial) {
        line->setText(qtext(text));
        line->setVisible(true);
    }
    // Until the first computation there is no count and no chart.
    lbl_answered->setText(QString());
    lbl_answered->hide();
    results_chart->set_chart({});
}

}  // namespace orvel
