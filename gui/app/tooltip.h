// A small window with a line of text next to the pointer.
#pragma once

#include <QPointer>
#include <QString>

class QWidget;

namespace orvel {

class Tooltip {
public:
    Tooltip(QWidget* widget, QString text);
    ~Tooltip();
    Tooltip(const Tooltip&) = delete;
    Tooltip& operator=(const Tooltip&) = delete;

    // Opens the tooltip with its top-left corner at (x + 10, y + 10) on the screen;
    // does nothing while it is open or when the text is empty.
    void show(int x, int y);
    // Closes it, if it is open.
    void hide();

    QWidget* widget = nullptr;  // owns the tooltip window
    QString text;
    QPointer<QWidget> tip_window;  // while open
};

}  // namespace orvel
