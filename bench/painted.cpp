#include "bench/painted.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>

#include <chrono>

namespace orvel::bench {
namespace {

// Counts the events that paint, or that lead to a paint in a later pass: a layout
// request, a geometry change, an update request, a queued call.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::Paint:
            case QEvent::UpdateRequest:
            case QEvent::UpdateLater:
            case QEvent::LayoutRequest:
            case QEvent::Resize:
            case QEvent::Move:
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::PolishRequest:
            case QEvent::Expose:
            case QEvent::MetaCall:
            case QEvent::DeferredDelete:
                ++paints;
                break;
            default:
                break;
        }
        return false;
    }
};

PaintCounter& counter() {
    static PaintCounter* instance = [] {
        auto* c = new PaintCounter;
        QCoreApplication::instance()->installEventFilter(c);
        return c;
    }();
    return *instance;
}

// One pass over the pending events; whether it delivered a paint or what leads to one.
bool pass_painted() {
    const int before = counter().paints;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return counter().paints != before;
}

}  // namespace

void run_until_painted() {
    for (;;) {
        while (pass_painted()) {
        }
        QGuiApplication::sync();
        if (!pass_painted()) return;
    }
}

double now_ms() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace orvel::bench
