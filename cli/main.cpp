// orvel-score: scores many ORVEL session files into one table.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/arguments.h"
#include "cli/columns.h"
#include "cli/csv.h"
#include "cli/dictionary.h"
#include "cli/fhir.h"
#include "cli/ordered_runner.h"
#include "cli/output.h"
#include "cli/overlap.h"
#include "cli/progress.h"
#include "cli/pseudonym.h"
#include "cli/score_task.h"
#include "cli/walk.h"
#include "core/files/write_result.h"

namespace {

using namespace orvel::cli;

constexpr int EXIT_ALL_READ = 0;
constexpr int EXIT_SOME_REFUSED = 1;
constexpr int EXIT_USAGE_OR_OUTPUT = 2;

unsigned cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return static_cast<unsigned>(CPU_COUNT(&set));
    }
    return std::max(1u, std::thread::hardware_concurrency());
}

// A standard descriptor that is closed gets /dev/null, so that no file opened
// later takes its number. Returns whether standard output was open.
bool guard_standard_descriptors() {
    bool output_open = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        if (fd == STDOUT_FILENO) output_open = false;
        const int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return output_open;
}

// The unfinished -o file, removed when the run is interrupted by one of these.
constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<const char*> unfinished_file{nullptr};

void on_interrupt(int signal) {
    if (const char* path = unfinished_file.load()) ::unlink(path);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

int usage_error(const std::string& message) {
    say("orvel-score: " + message + "\nTry 'orvel-score --help' for more information.\n");
    return EXIT_USAGE_OR_OUTPUT;
}

// --help and --version go to standard output, which may fail as well.
int print(const std::string& text) {
    TableOutput out;
    out.use_standard_output();
    if (out.write(text) && out.finish()) return EXIT_ALL_READ;
    say("orvel-score: " + out.failure() + "\n");
    return EXIT_USAGE_OR_OUTPUT;
}

// How many files the workers may run ahead of the table. Large enough that a
// worker or the writer losing the processor for a while does not stall the
// others; bounded, so that memory does not grow with the number of files.
std::size_t window_for(unsigned jobs) { return std::max<std::size_t>(1024, 256 * jobs); }

// How many threads read folders ahead of the walk. With a few workers the walk
// alone keeps up with them; with many it does not. Two are enough for fifteen
// workers: more take processors from the workers than they give back.
unsigned reading_threads_for(unsigned jobs) { return std::min(2u, jobs / 4); }

// How many files are read at once unless --jobs says: one per core, and two fewer
// on more than eight cores, left to the threads that read folders ahead of the
// walk (one or two), the walk and the writer. With 15 workers on 15 cores those
// were more busy threads than cores, the walk fell behind and the workers waited
// for files: 12 or 13 workers finished 100,000 files about a tenth sooner than 15.
// With fewer cores one worker per core is quicker (with four, four workers beat
// three by about a tenth).
unsigned default_jobs_for(unsigned cores) {
    return cores > 8 ? cores - reading_threads_for(cores) : cores;
}

// Each step of the run either lets it go on (none) or ends it with this status.
using ExitStatus = int;

// --pseudonymise: reads the key into `key`, which the settings then name.
[[nodiscard]] std::optional<ExitStatus> read_key(const Arguments& args,
                                                 std::optional<ResearchKey>& key,
                                                 ScoreSettings& settings) {
    if (!args.pseudonym_key) return std::nullopt;
    std::string error;
    key = ResearchKey::read(*args.pseudonym_key, error);
    if (!key) return usage_error(error);
    settings.key = &*key;
    return std::nullopt;
}

// --dictionary: writes it first; without a PATH it is all that the run does.
[[nodiscard]] std::optional<ExitStatus> write_dictionary_first(const Arguments& args,
                                                               const ScoreSettings& settings) {
    if (!args.dictionary) return std::nullopt;
    const orvel::WriteResult written = write_dictionary(*args.dictionary, settings.columns);
    if (written.failed()) {
        say("orvel-score: cannot write the dictionary to " + *args.dictionary + ": " +
            written.reason() + "\n");
        return EXIT_USAGE_OR_OUTPUT;
    }
    if (args.paths.empty() && !args.fhir_definitions) return EXIT_ALL_READ;
    return std::nullopt;
}

// -o FILE: starts the unfinished file, which an interrupt removes from then on.
[[nodiscard]] std::optional<ExitStatus> open_output_file(const Arguments& args, TableOutput& out) {
    const std::string& path = *args.output;
    if (const OverlapCheck check = output_overlaps_inputs(path, args.paths); check.overlaps()) {
        say("orvel-score: " + check.reason() + "; nothing was written\n");
        return EXIT_USAGE_OR_OUTPUT;
    }
    // The signals wait while the file is made and noted, so that none can
    // end the program with the file made but not yet noted for removal.
    sigset_t interrupts;
    sigemptyset(&interrupts);
    for (const int signal : INTERRUPTS) {
        sigaddset(&interrupts, signal);
        std::signal(signal, on_interrupt);
    }
    sigset_t before;
    ::sigprocmask(SIG_BLOCK, &interrupts, &before);
    const orvel::WriteResult opened = out.open_file(path);
    if (opened.ok()) unfinished_file = out.temporary_path().c_str();
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    if (opened.failed()) {
        say("orvel-score: cannot write the table to " + path + ": " + opened.reason() + "\n");
        return EXIT_USAGE_OR_OUTPUT;
    }
    return std::nullopt;
}

// Where the table goes: the file of -o, else standard output where it is open.
[[nodiscard]] std::optional<ExitStatus> open_output(const Arguments& args, bool output_open,
                                                    TableOutput& out) {
    if (args.output) return open_output_file(args, out);
    if (!output_open) {
        say("orvel-score: cannot write the table: standard output is closed\n");
        return EXIT_USAGE_OR_OUTPUT;
    }
    out.use_standard_output();
    return std::nullopt;
}

// The table's last step: a complete table is put in place; one that is not, or
// that cannot be, is removed. Whether the table was written.
[[nodiscard]] bool finish_table(bool completed, TableOutput& out) {
    const bool written = completed && out.finish();
    unfinished_file = nullptr;
    if (!written) out.cancel();
    return written;
}

ExitStatus table_failed(const TableOutput& out) {
    say("orvel-score: " + out.failure() + "\n");
    return EXIT_USAGE_OR_OUTPUT;
}

// --fhir-definitions: the one Bundle of the definitions.
ExitStatus write_fhir_definitions(TableOutput& out) {
    if (finish_table(out.write(fhir_definitions_bundle()), out)) return EXIT_ALL_READ;
    return table_failed(out);
}

// Scores every file of the paths into the table, in their order, with the
// progress line on a terminal and each refused file's line on standard error.
ExitStatus score_files(const Arguments& args, const ScoreSettings& settings, TableOutput& out) {
    if (args.format == Format::csv) out.write(csv_header(settings.columns));

    Progress progress(::isatty(STDERR_FILENO) == 1);
    RunCounts last;
    RunSteps steps;
    steps.produce = [&args](const WalkVisitor& push) {
        walk_paths(args.paths, push, reading_threads_for(args.jobs));
    };
    steps.work = [&settings](const Task& task, Outcome& into) { score_task(task, settings, into); };
    steps.deliver = [&](Outcome&& outcome) {
        if (!outcome.messages.empty()) {
            progress.note_refused(outcome.refused);
            progress.clear();
            say(outcome.messages);
        }
        return outcome.records.empty() || out.write(outcome.records);
    };
    steps.tick = [&](const RunCounts& counts) {
        last = counts;
        progress.update(counts);
    };
    bool completed = false;
    try {
        completed = run_in_order(args.jobs, window_for(args.jobs), steps);
    } catch (const std::system_error& error) {
        progress.clear();
        say(std::string("orvel-score: cannot start the threads that read the files: ") +
            error.code().message() + "\n");
        static_cast<void>(finish_table(false, out));
        return EXIT_USAGE_OR_OUTPUT;
    }

    if (!finish_table(completed, out)) {
        progress.clear();
        return table_failed(out);
    }
    progress.finish(last);
    return progress.refused() == 0 ? EXIT_ALL_READ : EXIT_SOME_REFUSED;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed pipe is a failed write, reported as such, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    const bool output_open = guard_standard_descriptors();

    const unsigned default_jobs = default_jobs_for(cores());
    const ParsedArguments parsed =
        parse_arguments(std::vector<std::string>(argv + 1, argv + argc), default_jobs);
    if (!parsed.arguments) return usage_error(parsed.error);
    const Arguments& args = *parsed.arguments;
    if (args.help) return print(help_text(default_jobs));
    if (args.version) return print("orvel-score " ORVEL_VERSION "\n");

    ScoreSettings settings;
    settings.format = args.format;
    settings.columns = table_columns({args.items, args.pseudonym_key.has_value()});
    std::optional<ResearchKey> key;
    if (const auto status = read_key(args, key, settings)) return *status;
    if (const auto status = write_dictionary_first(args, settings)) return *status;

    TableOutput out;
    if (const auto status = open_output(args, output_open, out)) return *status;
    if (args.fhir_definitions) return write_fhir_definitions(out);
    return score_files(args, settings, out);
}
