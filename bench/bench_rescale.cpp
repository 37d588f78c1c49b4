// One rescale of the page fonts from the start size to twice it, with the all-items
// page built: the window resized from 950 x 650 to 1900 x 1300, the rescale timer
// firing 60 ms after the last resize inside the window, the fonts set on every
// widget and the relayout and paint they cause. Two figures: from the timer's
// firing until painted, and the whole rescale: the resize until painted plus the
// timer's firing until painted, the idle wait between them left out. The Tk build is
// measured alike.
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/app_window.h"
#include "bench/painted.h"
#include "bench/rows.h"
#include "bench/tk_reference.h"
#include "core/scaling/font_sizes.h"

namespace orvel::bench {
namespace {

// The label size that the rescale to twice the start size gives.
int doubled_label_size() { return font_sizes_for(2 * BASE_WIDTH, 2 * BASE_HEIGHT).label; }

// Notes when the rescale timer fires, before the rescale runs.
class FireWatch : public QObject {
public:
    double fired_at = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Timer && fired_at < 0) fired_at = now_ms();
        return false;
    }
};

struct Rescale {
    double whole = FAILED;  // the resize until painted, and the timer's firing until painted
    double fire = FAILED;   // from the timer's firing until painted
};

// The busy time of a rescale from the resize at `start`: until the resize is painted
// at `resized`, and from the timer's firing until the end; all of it when the timer
// fired before the resize was painted.
double busy_ms(double start, double resized, double fired, double end) {
    return fired <= resized ? end - start : (resized - start) + (end - fired);
}

class RescaleWindow {
public:
    RescaleWindow() : window_("all", 0) {
        window_.select_tab(Tab::items);
        timer_ = window_.app.lifetime()->findChild<QTimer*>("resize_timer");
    }

    Rescale run() {
        if (timer_ == nullptr) return {};
        window_.raise();
        settle(BASE_WIDTH, BASE_HEIGHT);
        FireWatch watch;
        timer_->installEventFilter(&watch);
        const double start = now_ms();
        window_.root.resize(2 * BASE_WIDTH, 2 * BASE_HEIGHT);
        run_until_painted();
        const double resized = now_ms();
        while (watch.fired_at < 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        run_until_painted();
        const double end = now_ms();
        timer_->removeEventFilter(&watch);
        if (window_.app.font_label.size() != doubled_label_size()) return {};
        return {busy_ms(start, resized, watch.fired_at, end), end - watch.fired_at};
    }

    // Widgets that take one of the three page fonts.
    int font_widgets() const {
        int n = 0;
        for (const QWidget* w : window_.root.findChildren<QWidget*>()) {
            const int size = w->font().pointSize();
            if (size == BASE_SIZES.title || size == BASE_SIZES.label || size == BASE_SIZES.small) {
                ++n;
            }
        }
        return n;
    }

private:
    // The window at `width` x `height`, its rescales done and painted.
    void settle(int width, int height) {
        window_.root.resize(width, height);
        run_until_painted();
        while (window_.app._resize_job != nullptr) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            run_until_painted();
        }
    }

    AppWindow window_;
    QTimer* timer_ = nullptr;
};

// As many plain labels as the page has widgets that take the page fonts, in a
// window of twice the start size, all given a font of twice the label size.
Side plain_labels(int count) {
    struct Labels {
        QWidget window;
        std::vector<QLabel*> labels;
    };
    auto labels = std::make_shared<Labels>();
    auto* grid = new QGridLayout(&labels->window);
    const int columns = static_cast<int>(std::ceil(std::sqrt(count)));
    for (int i = 0; i < count; ++i) {
        labels->labels.push_back(new QLabel(QString("Label %1").arg(i)));
        grid->addWidget(labels->labels.back(), i / columns, i % columns);
    }
    labels->window.setGeometry(1920, 0, 2 * BASE_WIDTH, 2 * BASE_HEIGHT);
    labels->window.show();
    run_until_painted();
    return {"as many plain labels, new font", [labels] {
                const QFont small("Segoe UI", BASE_SIZES.label);
                const QFont large("Segoe UI", doubled_label_size());
                labels->window.raise();
                for (QLabel* label : labels->labels) label->setFont(small);
                run_until_painted();
                const double start = now_ms();
                for (QLabel* label : labels->labels) label->setFont(large);
                run_until_painted();
                return now_ms() - start;
            }};
}

// The floor under the resize half of the whole rescale: a bare Qt window of the
// same start size holding a four-tab QTabWidget and nothing else (as
// bench/reference/bare_window.cpp), grown to twice its size until painted. Growing
// a window takes Qt a fresh backing store at the new size, and the X server a
// fresh shared-memory image, whatever the window holds.
Side bare_window_resize() {
    struct Bare {
        QWidget window;
        QTabWidget* tabs = nullptr;
    };
    auto bare = std::make_shared<Bare>();
    auto* layout = new QVBoxLayout(&bare->window);
    bare->tabs = new QTabWidget;
    layout->addWidget(bare->tabs);
    for (const char* name : {"Patient", "Items", "Results", "Open"}) {
        bare->tabs->addTab(new QWidget, name);
    }
    bare->window.setGeometry(1920, 0, BASE_WIDTH, BASE_HEIGHT);
    bare->window.show();
    run_until_painted();
    return {"bare Qt window, the same resize until painted", [bare] {
                bare->window.raise();
                bare->window.resize(BASE_WIDTH, BASE_HEIGHT);
                run_until_painted();
                const double start = now_ms();
                bare->window.resize(2 * BASE_WIDTH, 2 * BASE_HEIGHT);
                run_until_painted();
                return now_ms() - start;
            }};
}

// The Tk build's rescale: `part` 0 the whole (its busy time, as for the program), 1
// from the timer's firing.
Side tk_rescale(std::size_t part, const char* what) {
    auto tk = std::make_shared<TkReference>();
    return {what, [tk, part] {
                const std::vector<double> ms = tk->ask("rescale");
                return ms.size() == 2 && ms[part] >= 0 ? ms[part] : FAILED;
            }};
}

ORVEL_ROW(rescale_timer_to_painted,
          {
              .what = "one rescale to twice the start size, all items, timer fired to painted",
              .runs = 15,
              .budgets = {max_value(16)},
              .make =
                  [] {
                      auto window = std::make_shared<RescaleWindow>();
                      Side figure{"ORVEL", [window] { return window->run().fire; }};
                      return Pairing{figure,
                                     {plain_labels(window->font_widgets()),
                                      tk_rescale(1, "Tk build, timer fired to painted")}};
                  },
          });

ORVEL_ROW(rescale_whole,
          {
              .what = "the whole rescale: resize to painted and timer fired to painted",
              .runs = 15,
              .budgets = {faster_than("Tk build, measured alike", 3)},
              .note = "both sides leave out the 60 ms wait of the timer, during which nothing is "
                      "pending once the resize is painted",
              .make =
                  [] {
                      auto window = std::make_shared<RescaleWindow>();
                      Side figure{"ORVEL", [window] { return window->run().whole; }};
                      return Pairing{
                          figure,
                          {tk_rescale(0, "Tk build, measured alike"), bare_window_resize()}};
                  },
          });

}  // namespace
}  // namespace orvel::bench
