// A label that breaks its text into lines no wider than a wrap length in pixels
// and otherwise keeps the width its text needs.
#pragma once

#include <QLabel>
#include <QSize>
#include <QString>
#include <QTextLayout>

#include <memory>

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
    void paintEvent(QPaintEvent* event) override;

private:
    // The text broken into lines at one width, as Qt breaks and places a label's
    // text, and the bounds it measures for it.
    struct Laid {
        int max_width = -1;
        // None where Qt's own measuring serves. Shared with every label that lays
        // out the same text in the same font at the same width (see laid_out).
        std::shared_ptr<const QTextLayout> layout;
        QSize bounds;
    };

    QSize text_size(int max_width) const;
    // The text laid out at `max_width`; the last few are kept, since a layout asks
    // for the same widths again and again, and a paint at a width measured before
    // draws what was laid out then instead of breaking the text anew.
    const Laid& laid_out(int max_width) const;
    // Whether the text can be laid out here as Qt would lay it out, wrapped or not:
    // a plain text placed at the left, centred in height and not indented, written
    // left to right, with nothing Qt treats apart (tabs, accelerator marks, length
    // variants, a decorated font).
    bool lays_out_itself() const;
    int line_width() const;  // the wrap length, or the width limit where it is smaller
    int wrap_length_ = 0;
    int width_limit_ = 0;

    static constexpr int KEPT = 4;
    mutable Laid laid_[KEPT];
    mutable int next_ = 0;
    mutable QString laid_text_;       // the text the kept layouts belong to
    mutable bool laid_stale_ = true;  // the font changed since they were made
    mutable QString laid_font_key_;   // the key of the font they were made in
    mutable bool laid_wrap_ = false;
};

}  // namespace orvel
