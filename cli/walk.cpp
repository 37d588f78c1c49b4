#include "cli/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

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

// The next names of `folder` after `after`, sorted. A subfolder's key is its name
// with "/" after it, so that sorting the keys sorts the whole paths beneath them:
// no name holds a "/", and every path below the subfolder continues with one.
struct Pass {
    std::vector<std::string> keys;
    bool more = false;  // names after the last key were left for another pass
    int error = 0;
};

Pass read_pass(const std::string& folder, const std::optional<std::string>& after) {
    Pass pass;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        pass.error = errno;
        return pass;
    }
    // A max-heap of the smallest keys seen, at most NAMES_PER_PASS of them.
    std::vector<std::string>& heap = pass.keys;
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
        std::string key(name);
        if (subfolder) key += '/';
        if (after && key <= *after) continue;
        if (heap.size() < NAMES_PER_PASS) {
            heap.push_back(std::move(key));
            std::push_heap(heap.begin(), heap.end());
        } else {
            pass.more = true;
            if (key < heap.front()) {
                std::pop_heap(heap.begin(), heap.end());
                heap.back() = std::move(key);
                std::push_heap(heap.begin(), heap.end());
            }
        }
    }
    ::closedir(dir);
    std::sort_heap(heap.begin(), heap.end());
    return pass;
}

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

bool walk_folder(const std::string& folder, const WalkVisitor& visit) {
    std::optional<std::string> after;
    for (;;) {
        // The folder is closed before any subfolder is opened: one descriptor at
        // a time, however deep the tree.
        Pass pass = read_pass(folder, after);
        if (pass.error != 0) return visit({folder, system_reason(pass.error)});
        for (const std::string& key : pass.keys) {
            const bool subfolder = key.back() == '/';
            std::string path =
                joined(folder, std::string_view(key).substr(0, key.size() - (subfolder ? 1 : 0)));
            if (!(subfolder ? walk_folder(path, visit) : visit({std::move(path), {}}))) {
                return false;
            }
        }
        if (!pass.more) return true;
        after = std::move(pass.keys.back());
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
    const std::string_view tail = name.substr(name.size() - FILE_EXT.size());
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return std::equal(tail.begin(), tail.end(), FILE_EXT.begin(),
                      [&](char a, char b) { return upper(a) == upper(b); });
}

bool walk_paths(const std::vector<std::string>& paths, const WalkVisitor& visit) {
    for (const std::string& path : paths) {
        struct stat info {};
        bool go_on = true;
        if (::stat(path.c_str(), &info) != 0) {
            go_on = visit({path, system_reason(errno)});
        } else if (S_ISDIR(info.st_mode)) {
            go_on = walk_folder(without_trailing_slashes(path), visit);
        } else {
            go_on = visit({path, {}});
        }
        if (!go_on) return false;
    }
    return true;
}

}  // namespace orvel::cli
