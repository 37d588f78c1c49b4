#!/usr/bin/env python3
"""The orvel-score benchmark: speed beside a plain Python script and beside the
floor of only reading the files, scaling over the cores, and peak memory for ten
times as many files.

Usage: score_bench.py --program PATH/TO/orvel-score --floor PATH/TO/orvel_read_floor
                      [--files N] [--repetitions R]

Generates N varied session files (bench/generate_sessions.py) into a temporary
folder, then runs, one after the other in turn and R times each: orvel-score with
one job, with min(8, cores) jobs and with its default jobs (as its --help says), the
plain Python script (bench/reference/orvel_score_reference.py: one process,
json.load, csv.writer, the same scoring), and the floor (the same files only
opened and read) with one job, min(8, cores) jobs and one job per core. Times are wall-clock medians; the CPU times of the
floor are given too. It checks that orvel-score writes the Python script's table
less the rows of the files that only the reader's checks refuse, and ends with the
summary: figure, reference, ratio and budget, the rows over their budget last.
The exit status is 1 when a row is over its budget or the tables differ.

Budgets:
- one job at least 5 times faster than the Python script; where the floor itself
  leaves less room (the Python script under 8.4 times the floor), at least half of
  the way from 1.6 times (where orvel-score stood) to the floor's ratio;
- the default jobs at least 0.7 x cores x as fast as one job, and with 15 cores or
  more at least 20 times as fast as the Python script;
- min(8, cores) jobs at least 0.7 of linear over one job;
- the peak memory for N files at most 1.25 times that for N / 10.
"""
import argparse
import os
import re
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
GENERATOR = os.path.join(HERE, "generate_sessions.py")
REFERENCE = os.path.join(HERE, "reference", "orvel_score_reference.py")
TIME = "/usr/bin/time"  # GNU time, Debian package "time"
PYTHON = "the plain Python script"
EARLIER_RATIO = 1.6  # one job beside the Python script before the reader was made faster


def run(command, output, errors=os.devnull):
    """Runs `command` with its table going to `output`; returns its wall-clock, user
    and system seconds."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with open(output, "wb") as out, open(errors, "wb") as err:
        start = time.perf_counter()
        code = subprocess.run(command, stdout=out, stderr=err).returncode
        seconds = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if code not in (0, 1):
        sys.exit("%s ended with status %d" % (" ".join(command), code))
    return seconds, after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime


def peak_kb(command, output):
    """The peak resident memory of `command`, in kilobytes, as GNU time reports it.

    A child forked from this Python process would count this process's memory as
    its own from the fork on; GNU time is small and forks the command itself.
    """
    with tempfile.NamedTemporaryFile("r") as report:
        with open(output, "wb") as out, open(os.devnull, "wb") as err:
            subprocess.run([TIME, "-f", "%M", "-o", report.name] + command, stdout=out,
                           stderr=err)
        return int(report.read().split()[-1])


def default_jobs_of(program):
    """The jobs that `program` takes without --jobs, as its --help gives them."""
    text = subprocess.run([program, "--help"], check=True, capture_output=True,
                          text=True).stdout
    found = re.search(r"\(default: (\d+)", text)
    if found is None:
        sys.exit("%s --help does not give its default jobs" % program)
    return int(found.group(1))


def lines_of(path):
    with open(path, "rb") as f:
        return f.read().split(b"\r\n")


def newlines(path):
    with open(path, "rb") as f:
        return f.read().count(b"\n")


def same_table(table, table_errors, reference, reference_errors):
    """Whether orvel-score's table is the reference's less one row for each file that
    orvel-score refused and the reference did not."""
    ours, theirs = lines_of(table), lines_of(reference)
    extra = newlines(table_errors) - newlines(reference_errors)
    rows = iter(theirs)
    in_order = all(line in rows for line in ours)  # a subsequence, in order
    return in_order and len(theirs) - len(ours) == extra


class Summary:
    def __init__(self):
        self.lines = []

    def row(self, what, value, reference_name, reference, faster=None, at_most=None, unit="ms",
            note=""):
        """A line of the table, with its budget: at least `faster` times faster than the
        reference, or a ratio of `at_most`."""
        ratio = value / reference
        text = ""
        over = False
        if faster is not None:
            over = reference / value < faster
            text = "at least %.3gx faster" % faster
        elif at_most is not None:
            over = ratio > at_most
            text = "at most %.3gx" % at_most
        text += " OVER" if over else ""
        times = " (%.1fx faster)" % (reference / value) if ratio < 1 and unit == "ms" else ""
        self.lines.append((what, "%.0f %s" % (value, unit), reference_name,
                           "%.0f %s" % (reference, unit), "%.3fx%s" % (ratio, times),
                           text + note, over))

    def print(self):
        def table(lines):
            print("| figure | value | reference | value | ratio | budget |")
            print("|---|---|---|---|---|---|")
            for line in lines:
                print("| %s |" % " | ".join(line[:6]))
        table(self.lines)
        over = []
        figure = ""
        for line in self.lines:
            figure = line[0] or figure
            if line[6]:
                over.append((figure,) + line[1:])
        if over:
            print("\n%d row(s) OVER their budget:" % len(over))
            table(over)
        return len(over)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--floor", required=True)
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    floor_program = os.path.abspath(args.floor)
    cores = len(os.sched_getaffinity(0))
    some = min(8, cores)

    folder = tempfile.mkdtemp(prefix="orvel-score-bench-")
    try:
        sessions = os.path.join(folder, "sessions")
        print("Writing %d session files to %s ..." % (args.files, sessions), flush=True)
        subprocess.run([sys.executable, GENERATOR, sessions, str(args.files)], check=True)
        table = os.path.join(folder, "table.csv")
        reference_table = os.path.join(folder, "reference.csv")
        errors = os.path.join(folder, "errors.txt")
        reference_errors = os.path.join(folder, "reference-errors.txt")

        # The table names the program that made it; the reference writes the same.
        scored_by = subprocess.run([program, "--version"], check=True, capture_output=True,
                                   text=True).stdout.strip()
        default_jobs = default_jobs_of(program)
        runs = {
            "one": [program, "--jobs", "1", sessions],
            "some": [program, "--jobs", str(some), sessions],
            "default": [program, sessions],
            "python": [sys.executable, REFERENCE, "--scored-by", scored_by, sessions],
            "floor": [floor_program, sessions],
            "floor_some": [floor_program, "--jobs", str(some), sessions],
            "floor_default": [floor_program, "--jobs", str(cores), sessions],
        }
        # The files into the page cache, and the tables to compare.
        run(runs["default"], table, errors)
        run(runs["python"], reference_table, reference_errors)
        same = same_table(table, errors, reference_table, reference_errors)
        measured = {name: [] for name in runs}
        for _ in range(args.repetitions):
            for name, command in runs.items():
                output = reference_table if name == "python" else table
                measured[name].append(run(command, output))

        tenth = os.path.join(sessions, "part-0")
        rss_tenth = max(peak_kb([program, tenth], table) for _ in range(args.repetitions))
        rss_all = max(peak_kb([program, sessions], table) for _ in range(args.repetitions))
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    ms = {name: 1000 * statistics.median(m[0] for m in values)
          for name, values in measured.items()}
    floor_user = 1000 * statistics.median(m[1] for m in measured["floor"])
    floor_system = 1000 * statistics.median(m[2] for m in measured["floor"])
    print()
    print("orvel-score writes %s." % ("the Python script's table less the rows of the files "
                                      "that only the reader's checks refuse" if same else
                                      "a DIFFERENT table from the Python script's"))
    print("%d files on %d cores, median of %d runs, each kind in turn:" %
          (args.files, cores, args.repetitions))
    for name, values in measured.items():
        print("  %-8s %s ms" % (name, " ".join("%.0f" % (1000 * v[0]) for v in values)))
    print("The floor: %.0f ms, of which %.0f ms in the kernel and %.0f ms in user space."
          % (ms["floor"], floor_system, floor_user))
    # The most that N jobs can give, where the reading itself scales as the floor's
    # does and the rest of each job's work divides evenly over the workers.
    rest = max(0.0, ms["one"] - ms["floor"])
    for name, jobs, threads in (("floor_default", default_jobs, cores), ("floor_some", some, some)):
        bound = ms["one"] / (ms[name] + rest / jobs)
        print("With %d jobs at most %.1fx faster than 1 job: the floor with %d jobs, and the "
              "%.0f ms that 1 job spends beyond the floor divided by %d." % (jobs, bound, threads,
                                                                           rest, jobs))
    print()

    floor_ratio = ms["python"] / ms["floor"]
    one_budget = min(5.0, (EARLIER_RATIO + floor_ratio) / 2)
    note = "" if one_budget == 5.0 else (" (half-way from %.1fx to the floor's %.1fx)"
                                         % (EARLIER_RATIO, floor_ratio))
    s = Summary()
    n = "{:,}".format(args.files)
    s.row("scoring %s files, 1 job" % n, ms["one"], PYTHON, ms["python"], one_budget,
          note=note)
    s.row("", ms["one"], "the floor: the files only opened and read, 1 job", ms["floor"])
    s.row("the floor: the same files only opened and read, 1 job", ms["floor"], PYTHON,
          ms["python"], note="%.0f ms of it in the kernel" % floor_system)
    s.row("scoring %s files, default jobs (%d on %d cores)" % (n, default_jobs, cores),
          ms["default"], "1 job", ms["one"],
          0.7 * cores, note=" (0.7 x %d cores)" % cores)
    s.row("", ms["default"], PYTHON, ms["python"], 20.0 if cores >= 15 else None)
    s.row("", ms["default"], "the floor, 1 job", ms["floor"])
    s.row("", ms["default"], "the floor, %d jobs" % cores, ms["floor_default"])
    s.row("scoring %s files, %d jobs" % (n, some), ms["some"], "1 job", ms["one"], 0.7 * some,
          note=" (0.7 of linear)")
    s.row("", ms["some"], "the floor, %d jobs" % some, ms["floor_some"])
    # How far the machine itself goes with more threads: the files only read, with
    # as many threads as orvel-score has workers.
    s.row("the floor with %d jobs" % cores, ms["floor_default"], "the floor, 1 job", ms["floor"])
    s.row("the floor with %d jobs" % some, ms["floor_some"], "the floor, 1 job", ms["floor"])
    s.row("peak memory, %s files" % n, rss_all / 1024, "%s files" % "{:,}".format(args.files //
                                                                              10),
          rss_tenth / 1024, at_most=1.25, unit="MB")
    # Memory has one decimal.
    s.lines[-1] = (s.lines[-1][0], "%.1f MB" % (rss_all / 1024), s.lines[-1][2],
                   "%.1f MB" % (rss_tenth / 1024)) + s.lines[-1][4:]
    over = s.print()
    return 0 if same and over == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
