// A font shared by many widgets: changing its size changes the text of every
// widget that uses it, on pages built before and after the change.
#pragma once

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <utility>
#include <vector>

namespace orvel {

class NamedFont {
public:
    NamedFont(const QString& family, int point_size, bool bold = false);

    const QFont& font() const { return font_; }
    int size() const { return font_.pointSize(); }

    // The widget takes the font now and follows every later size change.
    void apply(QWidget* widget);

    // Every widget still alive that uses the font takes the new size, and every
    // layout that this changes is done before it returns.
    void set_size(int point_size);

    // The same for several fonts at once, laid out once: each entry a font and
    // its new size.
    static void set_sizes(std::initializer_list<std::pair<NamedFont*, int>> sizes);

private:
    // Gives the widgets the new size; their layouts are left to the caller.
    void give_size(int point_size);

    QFont font_;
    std::vector<QPointer<QWidget>> widgets_;
    std::size_t next_sweep_ = 64;
};

}  // namespace orvel
