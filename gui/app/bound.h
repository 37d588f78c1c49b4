// Bound value holders: a value that widgets follow. Code reads and writes the
// holder; every widget bound to it shows a new value at once, and a user's edit or
// choice writes the holder.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QRadioButton>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

namespace orvel {

template <typename T>
class Bound : public QObject {
public:
    explicit Bound(T initial = T{}) : value_(std::move(initial)) {}
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;

    const T& get() const { return value_; }

    // Stores the value and tells every follower, even when the value is unchanged.
    void set(const T& value) {
        value_ = value;
        auto followers = followers_;  // a follower may add followers or set again
        for (auto& [context, follower] : followers) {
            if (context) follower(value_);
        }
        std::erase_if(followers_, [](const auto& entry) { return entry.first.isNull(); });
    }

    // Calls `follower` with the value after every set, for as long as `context` lives.
    void follow(QObject* context, std::function<void(const T&)> follower) {
        followers_.emplace_back(QPointer<QObject>(context), std::move(follower));
    }

private:
    T value_;
    std::vector<std::pair<QPointer<QObject>, std::function<void(const T&)>>> followers_;
};

// The entry shows the holder's text; every change of its text writes the holder.
void bind_line_edit(Bound<QString>& holder, QLineEdit* edit);

// The combo box shows the holder's text: the matching entry of its list, or the
// text itself when the list has no such entry (empty text shows an empty box).
// Every change of the entry shown writes the holder.
void bind_combo(Bound<QString>& holder, QComboBox* combo);

// Shows no button checked in an exclusive group.
void uncheck_all(QButtonGroup* group);

// Whether the user's choice of `to` over the holder's `from` may go ahead.
template <typename T>
using ChoiceGate = std::function<bool(const T& from, const T& to)>;

// The button whose value equals the holder shows selected, and none when no value
// matches; choosing a button writes its value into the holder. With a `gate`, a
// choice the gate refuses puts the selection back and leaves the holder as it was;
// a value the holder is given by code always shows.
template <typename T>
QButtonGroup* bind_radio_group(Bound<T>& holder,
                               const std::vector<std::pair<QRadioButton*, T>>& buttons,
                               QObject* group_parent, ChoiceGate<T> gate = {}) {
    auto* group = new QButtonGroup(group_parent);
    group->setExclusive(true);
    auto show = [group, buttons](const T& current) {
        for (const auto& [button, value] : buttons) {
            if (value == current) {
                if (!button->isChecked()) button->setChecked(true);
                return;
            }
        }
        uncheck_all(group);
    };
    for (const auto& [button, value] : buttons) {
        group->addButton(button);
        QObject::connect(button, &QAbstractButton::toggled, &holder,
                         [&holder, show, gate, value = value](bool on) {
                             if (!on || holder.get() == value) return;
                             if (gate && !gate(holder.get(), value)) {
                                 show(holder.get());
                                 return;
                             }
                             holder.set(value);
                         });
    }
    show(holder.get());
    holder.follow(group, show);
    return group;
}

}  // namespace orvel
