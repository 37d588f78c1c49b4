// The floor of orvel-score's figures: the same session files found and only opened
// and read, with nothing parsed, scored or written. Each file is opened by its name
// from its folder, as orvel-score opens it, so that the kernel looks up one name and
// not the whole path.
//
// With --jobs N, N threads share the work folder by folder, in no order: each takes
// a folder, reads its files and leaves its subfolders to whichever thread is free.
// That is as fast as this machine can read the files with N threads, the floor of
// orvel-score with N jobs.
//
// Usage: orvel_read_floor [--jobs N] FOLDER...   (prints the number of files and of bytes)
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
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

// The folders not yet read, shared by the threads.
class Folders {
public:
    explicit Folders(std::vector<std::string> first) : waiting_(first.begin(), first.end()) {}

    // The next folder to read, or false once every folder is read.
    bool take(std::string& folder) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return !waiting_.empty() || busy_ == 0; });
        if (waiting_.empty()) return false;
        folder = std::move(waiting_.front());
        waiting_.pop_front();
        ++busy_;
        return true;
    }

    // The folder taken is read; these are its subfolders.
    void done(std::vector<std::string>& subfolders) {
        {
            std::lock_guard lock(mutex_);
            for (std::string& subfolder : subfolders) waiting_.push_back(std::move(subfolder));
            --busy_;
        }
        subfolders.clear();
        ready_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::string> waiting_;
    int busy_ = 0;
};

void read_folder(const std::string& folder, std::vector<char>& buffer,
                 std::vector<std::string>& subfolders, Totals& totals) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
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
}

void read_folders(Folders& folders, Totals& totals) {
    std::vector<char> buffer(1 << 20);
    std::vector<std::string> subfolders;
    std::string folder;
    while (folders.take(folder)) {
        read_folder(folder, buffer, subfolders, totals);
        folders.done(subfolders);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    int jobs = 1;
    if (argc > 2 && std::strcmp(argv[1], "--jobs") == 0) {
        jobs = std::atoi(argv[2]);
        first = 3;
    }
    if (jobs < 1) {
        std::fprintf(stderr, "usage: orvel_read_floor [--jobs N] FOLDER...\n");
        return 2;
    }
    Folders folders(std::vector<std::string>(argv + first, argv + argc));
    std::vector<Totals> totals(static_cast<std::size_t>(jobs));
    std::vector<std::thread> threads;
    for (int i = 1; i < jobs; ++i) {
        threads.emplace_back([&folders, &totals, i] {
            // A descriptor table of its own, as each of orvel-score's workers has.
            static_cast<void>(::unshare(CLONE_FILES));
            read_folders(folders, totals[static_cast<std::size_t>(i)]);
        });
    }
    read_folders(folders, totals[0]);
    for (std::thread& thread : threads) thread.join();
    Totals all;
    for (const Totals& part : totals) {
        all.files += part.files;
        all.bytes += part.bytes;
    }
    std::printf("%ld files, %lld bytes\n", all.files, all.bytes);
    return 0;
}
