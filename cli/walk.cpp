#include "cli/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "core/questionnaire/constants.h"

namespace orvel::cli {
namespace {

// Names taken from a folder per pass. A folder with more is read again for the
// next names, so that memory does not grow with the size of a folder.
constexpr std::size_t NAMES_PER_PASS = 16384;

std::string system_reason(int error) { return std::strerror(error); }

bool is_folder_entry(DIR* dir, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    if (entry.d_type != DT_UNKNOWN) return false;
    struct stat info {};
    return ::fstatat(::dirfd(dir), entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

// The prefix of the paths of the entries of `folder`: the folder and a "/".
std::string entry_prefix(const std::string& folder) {
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    return prefix;
}

// The next entries of `folder` after `after`, sorted. An entry's key is its name,
// a subfolder's with "/" after it: the entries of a folder share the folder's path
// before their names, so sorting the keys sorts the whole paths, and since no name
// holds a "/" and every path below a subfolder continues with one, it sorts the
// paths beneath the subfolders too. The keys lie one after another in one text,
// so that a pass costs a few allocations, not one for each name.
struct Pass {
    struct Key {
        // Its first sixteen bytes, the first the highest, and zeros after a key
        // that is shorter: no name holds a zero byte.
        std::uint64_t head[2] = {0, 0};
        std::uint32_t start = 0;
        std::uint32_t size = 0;
    };
    std::string text;
    std::vector<Key> keys;
    bool more = false;  // names after the last key were left for another pass
    int error = 0;

    std::string_view key(const Key& key) const {
        return std::string_view(text).substr(key.start, key.size);
    }
    // In the byte order of the keys: the heads decide most of them. Two keys with
    // the same heads are the same for their first sixteen bytes, or for the whole
    // of both when they are shorter.
    bool before(const Key& a, const Key& b) const {
        if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
        return key(a).substr(std::min<std::size_t>(HEAD, a.size)) <
               key(b).substr(std::min<std::size_t>(HEAD, b.size));
    }

    static constexpr std::size_t HEAD = 16;
};

// Eight bytes of `key` from `from` on as one number, the first byte the highest;
// zeros past its end.
std::uint64_t head_part(std::string_view key, std::size_t from) {
    if (key.size() >= from + 8 && std::endian::native == std::endian::little) {
        std::uint64_t part = 0;
        std::memcpy(&part, key.data() + from, 8);
        return __builtin_bswap64(part);
    }
    std::uint64_t part = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
        part <<= 8;
        if (i < key.size()) part |= static_cast<unsigned char>(key[i]);
    }
    return part;
}

Pass read_pass(const std::string& folder, const std::optional<std::string>& after) {
    Pass pass;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        pass.error = errno;
        return pass;
    }
    // The keys in the order found until there are NAMES_PER_PASS of them; from then
    // on, a max-heap of the smallest keys seen. The text of the keys put out of the
    // heap stays in the text until it is half of it, and is then dropped.
    std::vector<Pass::Key>& keys = pass.keys;
    auto before = [&pass](const Pass::Key& a, const Pass::Key& b) { return pass.before(a, b); };
    bool heap = false;
    std::size_t dropped = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            pass.error = errno;
            break;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..") continue;
        const bool subfolder = is_folder_entry(dir, *entry);
        if (!subfolder && !has_session_ending(name)) continue;
        const std::size_t start = pass.text.size();
        pass.text.append(name);
        if (subfolder) pass.text += '/';
        const std::string_view key = std::string_view(pass.text).substr(start);
        if (after && key <= *after) {
            pass.text.resize(start);
            continue;
        }
        const Pass::Key made{{head_part(key, 0), head_part(key, 8)},
                             static_cast<std::uint32_t>(start),
                             static_cast<std::uint32_t>(key.size())};
        if (keys.size() < NAMES_PER_PASS) {
            keys.push_back(made);
            continue;
        }
        if (!heap) {
            std::make_heap(keys.begin(), keys.end(), before);
            heap = true;
        }
        pass.more = true;
        if (!pass.before(made, keys.front())) {
            pass.text.resize(start);
            continue;
        }
        std::pop_heap(keys.begin(), keys.end(), before);
        dropped += keys.back().size;
        keys.back() = made;
        std::push_heap(keys.begin(), keys.end(), before);
        if (2 * dropped > pass.text.size()) {
            std::string kept;
            kept.reserve(pass.text.size() - dropped);
            for (Pass::Key& k : keys) {
                const std::string_view text = pass.key(k);
                k.start = static_cast<std::uint32_t>(kept.size());
                kept.append(text);
            }
            pass.text = std::move(kept);
            dropped = 0;
        }
    }
    ::closedir(dir);
    if (heap) {
        std::sort_heap(keys.begin(), keys.end(), before);
    } else {
        std::sort(keys.begin(), keys.end(), before);
    }
    return pass;
}

// The first passes of folders, read ahead of the walk on threads of their own: the
// folders of a tree are then read side by side, while the walk hands on the files
// of the folders before them. Reading a folder is mostly the kernel's work, and one
// thread reading every folder in turn could not keep many workers busy.
//
// A folder is asked for when the pass that names it has been read; the threads
// take the folders asked for in the order in which the walk will come to them
// (the byte order of their paths, with "/" after each, in the order of the paths
// given), and hold at most HELD_AHEAD passes that the walk has not taken yet. A
// folder that no thread has begun when the walk comes to it is read by the walk
// itself, so that the walk never waits for a thread that is busy further ahead.
class ReadAhead {
public:
    // How many passes read ahead may wait for the walk: a few for each thread keep
    // them busy while the walk takes the files of the folder before.
    static constexpr std::size_t HELD_AHEAD = 8;

    explicit ReadAhead(unsigned threads) {
        threads_.reserve(threads);
        for (unsigned i = 0; i < threads; ++i) {
            try {
                threads_.emplace_back([this] { read_folders(); });
            } catch (const std::system_error&) {
                break;  // the system allows no more threads: the walk reads the rest
            }
        }
    }

    ~ReadAhead() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        asked_or_stopped_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The subfolders that `pass` of the folder with paths beginning `prefix` names,
    // asked for.
    void ask_for_subfolders(std::size_t root, std::string_view prefix, const Pass& pass) {
        if (threads_.empty()) return;
        bool asked = false;
        {
            std::lock_guard lock(mutex_);
            for (const Pass::Key& key : pass.keys) {
                const std::string_view name = pass.key(key);
                if (name.back() != '/') continue;
                std::string path;
                path.reserve(prefix.size() + name.size());
                path.append(prefix).append(name);
                asked_.insert({root, std::move(path)});
                asked = true;
            }
        }
        if (asked) asked_or_stopped_.notify_all();
    }

    // The first pass of `folder`, whose entries' paths begin `prefix`: the one read
    // ahead, or read now. Its subfolders are asked for.
    Pass first_pass(std::size_t root, const std::string& folder, std::string_view prefix) {
        const Place place{root, folder + '/'};
        {
            std::unique_lock lock(mutex_);
            if (asked_.erase(place) == 0) {
                auto found = passes_.find(place);
                if (found != passes_.end()) {
                    read_.wait(lock, [&] { return found->second.done; });
                    Held held = std::move(found->second);
                    passes_.erase(found);
                    lock.unlock();
                    asked_or_stopped_.notify_one();  // room for one more
                    if (held.failure) std::rethrow_exception(held.failure);
                    return std::move(held.pass);
                }
            }
        }
        Pass pass = read_pass(folder, std::nullopt);
        ask_for_subfolders(root, prefix, pass);
        return pass;
    }

private:
    // A folder by the path given that it lies in, and its own path with "/" after
    // it: in the order of these, the walk comes to the folders.
    using Place = std::pair<std::size_t, std::string>;

    struct Held {
        Pass pass;
        std::exception_ptr failure;
        bool done = false;
    };

    void read_folders() {
        std::unique_lock lock(mutex_);
        for (;;) {
            asked_or_stopped_.wait(lock, [this] {
                return stopped_ || (!asked_.empty() && passes_.size() < HELD_AHEAD);
            });
            if (stopped_) return;
            const Place place = std::move(asked_.extract(asked_.begin()).value());
            Held& held = passes_[place];
            lock.unlock();
            const std::string folder = place.second.substr(0, place.second.size() - 1);
            Pass pass;
            std::exception_ptr failure;
            try {
                pass = read_pass(folder, std::nullopt);
            } catch (...) {
                failure = std::current_exception();
            }
            // Its subfolders come after it in the walk, and before the folders
            // after it: asked for now, they are read before those.
            if (!failure) ask_for_subfolders(place.first, entry_prefix(folder), pass);
            lock.lock();
            held.pass = std::move(pass);
            held.failure = failure;
            held.done = true;
            read_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable asked_or_stopped_;  // the threads wait for a folder
    std::condition_variable read_;              // the walk waits for a pass begun
    std::set<Place> asked_;                     // asked for, not begun
    std::map<Place, Held> passes_;              // begun, not taken by the walk
    bool stopped_ = false;
    std::vector<std::thread> threads_;
};

bool walk_folder(std::size_t root, const std::string& folder, ReadAhead& ahead,
                 const WalkVisitor& visit) {
    const std::string prefix = entry_prefix(folder);
    // Each entry's path, made in place after the prefix.
    std::string path = prefix;
    std::optional<std::string> after;
    for (;;) {
        // The folder is closed before any subfolder is opened: one descriptor at
        // a time on this thread, however deep the tree.
        Pass pass;
        if (after) {
            pass = read_pass(folder, after);
            ahead.ask_for_subfolders(root, prefix, pass);
        } else {
            pass = ahead.first_pass(root, folder, prefix);
        }
        if (pass.error != 0) return visit({folder, system_reason(pass.error)});
        if (pass.more) after = std::string(pass.key(pass.keys.back()));
        for (const Pass::Key& key : pass.keys) {
            const std::string_view name = pass.key(key);
            path.resize(prefix.size());
            if (name.back() == '/') {
                path.append(name.substr(0, name.size() - 1));
                if (!walk_folder(root, path, ahead, visit)) return false;
            } else if (path.append(name); !visit({path, {}})) {
                return false;
            }
        }
        if (!pass.more) return true;
    }
}

// "sessions///" as "sessions", so that the paths below it read "sessions/a.ORV";
// "/" stays "/".
std::string without_trailing_slashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

bool has_session_ending(std::string_view name) {
    if (name.size() < FILE_EXT.size()) return false;
    const char* tail = name.data() + (name.size() - FILE_EXT.size());
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < FILE_EXT.size(); ++i) {
        if (upper(tail[i]) != upper(FILE_EXT[i])) return false;
    }
    return true;
}

bool walk_paths(const std::vector<std::string>& paths, const WalkVisitor& visit,
                unsigned reading_threads) {
    ReadAhead ahead(reading_threads);
    for (std::size_t root = 0; root < paths.size(); ++root) {
        const std::string& path = paths[root];
        struct stat info {};
        bool go_on = true;
        if (::stat(path.c_str(), &info) != 0) {
            go_on = visit({path, system_reason(errno)});
        } else if (S_ISDIR(info.st_mode)) {
            go_on = walk_folder(root, without_trailing_slashes(path), ahead, visit);
        } else {
            go_on = visit({path, {}});
        }
        if (!go_on) return false;
    }
    return true;
}

}  // namespace orvel::cli
