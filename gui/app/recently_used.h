// The look-up of the small caches that keep what was drawn or laid out (lines of
// text, label pixels, group box frames): their entries most recently used first.
#pragma once

#include <deque>
#include <utility>

namespace orvel {

// The first entry that `matches`, moved to the front of `entries`; null when none
// does.
template <typename Entry, typename Matches>
Entry* find_recently_used(std::deque<Entry>& entries, const Matches& matches) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!matches(*it)) continue;
        if (it != entries.begin()) {
            Entry found = std::move(*it);
            entries.erase(it);
            entries.push_front(std::move(found));
        }
        return &entries.front();
    }
    return nullptr;
}

}  // namespace orvel
