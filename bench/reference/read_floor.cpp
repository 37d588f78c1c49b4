// The floor of orvel-score's figures: the same session files found and only opened
// and read, one after the other, with nothing parsed, scored or written. Each file
// is opened by its name from its folder, as orvel-score opens it, so that the
// kernel looks up one name and not the whole path.
//
// Usage: orvel_read_floor FOLDER...   (prints the number of files and of bytes)
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool is_session_name(const char* name) {
    const std::size_t size = std::strlen(name);
    if (size < 4) return false;
    const char* ending = name + size - 4;
    return ending[0] == '.' && (ending[1] | 0x20) == 'o' && (ending[2] | 0x20) == 'r' &&
           (ending[3] | 0x20) == 'v';
}

struct Totals {
    long files = 0;
    long long bytes = 0;
};

void read_folder(const std::string& folder, std::vector<char>& buffer, Totals& totals) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> subfolders;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (entry->d_type == DT_DIR) {
            subfolders.push_back(folder + "/" + name);
            continue;
        }
        if (entry->d_type != DT_REG || !is_session_name(name)) continue;
        const int fd = openat(dirfd(dir), name, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) totals.bytes += n;
        close(fd);
        ++totals.files;
    }
    closedir(dir);
    for (const std::string& subfolder : subfolders) read_folder(subfolder, buffer, totals);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char> buffer(1 << 20);
    Totals totals;
    for (int i = 1; i < argc; ++i) read_folder(argv[i], buffer, totals);
    std::printf("%ld files, %lld bytes\n", totals.files, totals.bytes);
    return 0;
}
