// The bordered frame of the cards and the all-items rows fills its border itself;
// it must give the pixels of Qt's own plain box frame.
#include <QApplication>
#include <QFrame>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

#include "gui/app/layout_helpers.h"
#include "gui/app/page_card.h"
#include "gui/app/style.h"

namespace {

// Qt's own frame, set up as make_bordered_frame sets up its own.
std::unique_ptr<QFrame> qt_frame() {
    auto frame = std::make_unique<QFrame>();
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    // The comparison takes in the inside of the frame as well as its border, so this background
    // has to match the one make_bordered_frame gives.
    orvel::set_background(frame.get(), Qt::white);
    return frame;
}

// The image starts out magenta, so a pixel the widget leaves unpainted inside or outside the
// region stays recognisable and counts in the comparison.
QImage drawn(QWidget* widget, QImage::Format format, const QRegion& region) {
    QImage image(widget->size(), format);
    image.fill(Qt::magenta);
    widget->render(&image, QPoint(), region);
    return image;
}

}  // namespace

class PageCardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { orvel::use_themed_style(); }

    void bordered_frame_draws_qt_frames_pixels_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("border");   // the palette's text colour
        QTest::addColumn<bool>("scattered");  // painted over a scattered area, else whole
        QTest::newRow("a row") << QSize(969, 56) << QColor(Qt::black) << false;
        QTest::newRow("a card, scattered") << QSize(1836, 1190) << QColor(Qt::black) << true;
        QTest::newRow("a legend, coloured") << QSize(221, 156) << QColor("#a05020") << true;
        QTest::newRow("two pixels high") << QSize(300, 2) << QColor(Qt::black) << false;
        QTest::newRow("one pixel wide") << QSize(1, 40) << QColor(Qt::black) << false;
        // With alpha 90 a pixel painted twice comes out darker than one painted once, so corners
        // where two border lines overlap would show here, though not with an opaque colour.
        QTest::newRow("a translucent border") << QSize(200, 80) << QColor(0, 0, 0, 90) << true;
    }

    void bordered_frame_draws_qt_frames_pixels() {
        QFETCH(QSize, size);
        QFETCH(QColor, border);
        QFETCH(bool, scattered);
        const std::unique_ptr<QFrame> ours(orvel::make_bordered_frame());
        const std::unique_ptr<QFrame> theirs = qt_frame();
        for (QFrame* frame : {ours.get(), theirs.get()}) {
            // Starting from the frame's own palette changes the text colour alone and keeps the
            // background set when the frame was made.
            QPalette palette = frame->palette();
            palette.setColor(QPalette::WindowText, border);
            frame->setPalette(palette);
            frame->resize(size);
        }
        const QRect all(QPoint(), size);
        // For 221 x 156 the subtraction leaves the top 3 rows, the right 5 columns and the bottom
        // 9 rows; the sum adds a strip 7 wide and 78 high at x = 73. Most of the left border lies
        // outside and must stay unpainted.
        const QRegion area = scattered ? QRegion(all) - QRegion(all.adjusted(0, 3, -5, -9)) +
                                             QRegion(size.width() / 3, 0, 7, size.height() / 2)
                                       : QRegion(all);
        for (const QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            QCOMPARE(drawn(ours.get(), format, area), drawn(theirs.get(), format, area));
        }
    }
};

QTEST_MAIN(PageCardTest)
#include "test_page_card.moc"
