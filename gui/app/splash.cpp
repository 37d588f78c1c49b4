#include "gui/app/splash.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "core/questionnaire/constants.h"
#include "gui/app/layout_helpers.h"
#include "gui/app/page_card.h"
#include "gui/app/qt_text.h"

namespace orvel {
namespace {

int floor_half(int value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

QString splash_text() {
    return qtext(APP_NAME) + "\n" + "Software by the ORVEL development team\n" +
           qtext(APP_PUBLISHER);
}

// The splash window's border, inside a margin of the window's own colour; returns
// the row that holds its logo and text.
QHBoxLayout* add_bordered_row(QWidget* splash) {
    set_background(splash, QColor("#f7efe3"));
    auto* outer = new QVBoxLayout(splash);
    outer->setContentsMargins(15, 15, 15, 15);

    QFrame* bordered = make_bordered_frame();
    outer->addWidget(bordered);
    auto* inner_holder = new QVBoxLayout(bordered);
    inner_holder->setContentsMargins(0, 0, 0, 0);  // the frame keeps its border outside
    auto* inner = new QWidget;
    inner_holder->addWidget(inner);
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(0);
    return row;
}

// logo.png of the working directory, where there is one.
void add_logo(QHBoxLayout* row) {
    QPixmap logo;  // the splash keeps its own copy for as long as it lives
    if (!logo.load("logo.png") || logo.isNull()) return;
    auto* image = new QLabel;
    image->setObjectName("splash_logo");
    image->setPixmap(logo);
    row->addWidget(image);
    row->addSpacing(10);
}

void add_text(QHBoxLayout* row) {
    auto* text = new QLabel(splash_text());
    text->setObjectName("splash_text");
    QFont font("Segoe UI", 11);
    font.setBold(true);
    text->setFont(font);
    text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(text);
}

// In the middle of the screen of `root`, or of the primary screen.
void centre_on_screen(QWidget* splash, const QWidget* root) {
    const QScreen* screen = root->screen() ? root->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        splash->move(screen->geometry().topLeft() +
                     splash_origin(screen->geometry().size(), splash->size()));
    }
}

// Shows the splash window and starts its second, after which `root` is shown.
// The second counts from the splash window built and placed. Showing it then
// paints it at once, before the program goes on (Qt does so for splash windows
// shown before the event loop runs), and that is part of the second. Should the
// second end while it is still being shown, the splash window leaves the screen
// at once and is destroyed once its showing has returned.
void show_for_a_second(QWidget* splash, QWidget* root) {
    QPointer<QWidget> guard(splash);
    auto showing = std::make_shared<bool>(true);
    QTimer::singleShot(SPLASH_MILLISECONDS, root, [guard, root, showing] {
        if (guard && *showing) {
            guard->hide();
            guard->deleteLater();
        } else {
            delete guard.data();
        }
        root->show();
        root->raise();
        root->activateWindow();
    });
    splash->show();
    *showing = false;
}

}  // namespace

QPoint splash_origin(QSize screen, QSize window) {
    return {floor_half(screen.width() - window.width()),
            floor_half(screen.height() - window.height())};
}

void prepare_to_show(QWidget* root) {
    root->ensurePolished();  // the widget and all of its children
    // Every widget measures its text now, in fonts loaded now; the sizes stay in the
    // widgets' and layouts' caches until a font or a text changes.
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        widget->sizeHint();
        widget->minimumSizeHint();
        if (QLayout* layout = widget->layout()) layout->activate();
    }
    if (QLayout* layout = root->layout()) layout->activate();
    root->winId();  // makes the native window, not yet mapped
}

void show_splash(QWidget* root) {
    root->hide();

    auto* splash = new QWidget(root, Qt::Window | Qt::FramelessWindowHint | Qt::SplashScreen);
    splash->setObjectName("splash");
    QHBoxLayout* row = add_bordered_row(splash);
    add_logo(row);
    add_text(row);
    splash->adjustSize();
    centre_on_screen(splash, root);
    show_for_a_second(splash, root);
}

}  // namespace orvel
