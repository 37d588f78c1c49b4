// A label that breaks its text into lines no wider than a wrap length in pixels
// and otherwise keeps the width its text needs.
#pragma once

#include <QLabel>
#include <QSize>
#include <QString>

namespace orvel {

class WrapLabel : public QLabel {
public:
    explicit WrapLabel(const QString& text = {}, int wrap_length = 0, QWidget* parent = nullptr);

    // 0 turns wrapping off: the text keeps its own line breaks only.
    void set_wrap_length(int pixels);
    int wrap_length() const { return wrap_length_; }

    // Where the space for the label is narrower than its wrap length, its lines
    // break at this width instead (0: no limit).
    void set_width_limit(int pixels);
    int width_limit() const { return width_limit_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return wrap_length_ > 0; }
    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QSize text_size(int max_width) const;
    // The text's bounds at `max_width`; the last few are kept, since a layout asks
    // for the same widths again and again and every answer shapes the whole text.
    QSize text_bounds(int max_width) const;
    int line_width() const;  // the wrap length, or the width limit where it is smaller
    int wrap_length_ = 0;
    int width_limit_ = 0;

    struct Measured {
        int max_width = -1;
        QSize bounds;
    };
    static constexpr int KEPT = 4;
    mutable Measured measured_[KEPT];
    mutable int next_ = 0;
    mutable QString measured_text_;  // the text the kept bounds belong to
    mutable bool measured_wrap_ = false;
};

}  // namespace orvel
