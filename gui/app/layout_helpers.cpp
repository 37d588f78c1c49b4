#include "gui/app/layout_helpers.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QPalette>
#include <QWidget>

namespace orvel {

QWidget* padded(QWidget* widget, QMargins margins, Qt::Alignment align) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(widget, 0, align);
    return box;
}

QWidget* grid_place(QGridLayout* grid, QWidget* widget, int row, int column, QMargins margins,
                    Qt::Alignment align, int rowspan, int colspan) {
    QWidget* box = padded(widget, margins, align);
    grid->addWidget(box, row, column, rowspan, colspan);
    return box;
}

QWidget* box_place(QBoxLayout* box_layout, QWidget* widget, QMargins margins, Qt::Alignment align,
                   int stretch) {
    QWidget* box = padded(widget, margins, align);
    box_layout->addWidget(box, stretch);
    return box;
}

void set_background(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

}  // namespace orvel
