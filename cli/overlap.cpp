/*
 * Refuses an output path that would replace an input file or land inside an input folder. The
 * output is first resolved to the path that will be written, then checked against each input by
 * device and inode, so that different spellings of one file still match. For an input folder, the
 * check climbs from the target's own folder towards the root. The first overlap found is the
 * answer.
 */
#include "cli/overlap.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "core/files/file_io.h"

namespace orvel::cli {
namespace {

using FileId = std::pair<dev_t, ino_t>;

FileId id_of(const struct stat& info) { return {info.st_dev, info.st_ino}; }

// "a/b.csv" gives "a", "b.csv" gives "." and "/b.csv" gives "/".
std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Whether `folder` is `inside` or one of the folders above it, up to the root.
// Climbs by "..", so that links and bind mounts on the way count as they are.
bool encloses(const FileId& folder, const std::string& inside) {
    int fd = ::open(inside.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat info {};
    FileId last{};
    bool found = false;
    while (fd >= 0 && ::fstat(fd, &info) == 0) {
        const FileId here = id_of(info);
        if (here == folder) {
            found = true;
            break;
        }
        if (here == last) break;  // the root is its own parent
        last = here;
        // The parent is opened before `fd` is closed, because ".." is looked up from `fd`.
        const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = up;
    }
    if (fd >= 0) ::close(fd);
    return found;
}

}  // namespace

OverlapCheck output_overlaps_inputs(const std::string& output,
                                    const std::vector<std::string>& inputs) {
    const std::string target = save_target_path(output);
    struct stat written {};
    // A target that does not exist yet cannot be the same file as an input, but it can still lie
    // inside an input folder, so that test uses the target's folder.
    const bool exists = ::stat(target.c_str(), &written) == 0;
    for (const std::string& input : inputs) {
        struct stat info {};
        // Skipped here, since walk_paths reports such an input with the system's reason.
        if (::stat(input.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            if (encloses(id_of(info), folder_of(target))) {
                return OverlapCheck::overlap("the table's file " + output +
                                             " lies inside the folder " + input +
                                             ", which is read for sessions; choose a file "
                                             "outside it");
            }
        } else if (exists && id_of(info) == id_of(written)) {
            return OverlapCheck::overlap("the table's file " + output + " is the input " + input +
                                         ", which it would replace; choose another name");
        }
    }
    return {};
}

}  // namespace orvel::cli
