#include "gui/app/layout_helpers.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QPalette>
#include <QWidget>

#include "gui/app/event_hook.h"

namespace orvel {
namespace {

// A layout of its own around `widget` that keeps `margins` and places it with
// `align`; the caller adds it to the page's layout, which then owns it.
QBoxLayout* margin_box(QWidget* widget, QMargins margins, Qt::Alignment align) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(margins);
    box->setSpacing(0);
    box->addWidget(widget, 0, align);
    return box;
}

}  // namespace

void grid_place(QGridLayout* grid, QWidget* widget, int row, int column, QMargins margins,
                Qt::Alignment align, int rowspan, int colspan) {
    grid->addLayout(margin_box(widget, margins, align), row, column, rowspan, colspan);
}

void box_place(QBoxLayout* box_layout, QWidget* widget, QMargins margins, Qt::Alignment align,
               int stretch) {
    box_layout->addLayout(margin_box(widget, margins, align), stretch);
}

void set_background(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void lay_out_now() {
    // A layout that changes its widget's size posts a request to the widget's
    // parent, delivered only by the next pass: one pass for each level of nesting.
    constexpr int MOST_PASSES = 32;
    int delivered = 0;
    EventHook requests(nullptr, [&delivered](QObject*, QEvent* event) {
        if (event->type() == QEvent::LayoutRequest) ++delivered;
        return false;
    });
    QCoreApplication::instance()->installEventFilter(&requests);
    for (int pass = 0; pass < MOST_PASSES; ++pass) {
        const int before = delivered;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (delivered == before) break;
    }
    QCoreApplication::instance()->removeEventFilter(&requests);
}

}  // namespace orvel
