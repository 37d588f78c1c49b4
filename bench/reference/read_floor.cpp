// The floor of orvel-score's figures: the same session files found and only opened
// and read, one after the other, with nothing parsed, scored or written.
//
// Usage: orvel_read_floor FOLDER...   (prints the number of files and of bytes)
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool is_session_name(const std::string& name) {
    if (name.size() < 4) return false;
    const std::string ending = name.substr(name.size() - 4);
    return ending[0] == '.' && (ending[1] | 0x20) == 'o' && (ending[2] | 0x20) == 'r' &&
           (ending[3] | 0x20) == 'v';
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<char> buffer(1 << 20);
    long files = 0;
    long long bytes = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(argv[i])) {
            if (!entry.is_regular_file() || !is_session_name(entry.path().filename().string())) {
                continue;
            }
            const int fd = open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) bytes += n;
            close(fd);
            ++files;
        }
    }
    std::printf("%ld files, %lld bytes\n", files, bytes);
    return 0;
}
