// An event filter that runs a function: lets the application object, which is not
// a QObject, watch events of widgets it builds.
#pragma once

#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

namespace orvel {

class EventHook : public QObject {
public:
    // `handler` returns true to stop the event from reaching its target.
    using Handler = std::function<bool(QObject* target, QEvent* event)>;

    EventHook(QObject* parent, Handler handler) : QObject(parent), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* target, QEvent* event) override { return handler_(target, event); }

private:
    Handler handler_;
};

}  // namespace orvel
