#!/usr/bin/env python3
"""The orvel-score benchmark: speed beside a Python reference, scaling from one
job to eight, and peak memory for ten times as many files.

Usage: score_bench.py --program PATH/TO/orvel-score [--files N] [--repetitions R]

Generates N varied session files (bench/generate_sessions.py) into a temporary
folder, then runs, alternating and R times each: orvel-score with its default
jobs, with --jobs 1 and with --jobs 8, and the reference
(bench/reference/orvel_score_reference.py), which does the same job in Python
with the json and csv modules. Times are wall-clock medians. It checks that the
reference and orvel-score write the same table, and ends with the summary:
figure, reference, ratio and budget.

Budgets: at least 20 times faster than the reference; at least 0.7 of linear
scaling from 1 to 8 jobs (the 8-job time at most 1 / (0.7 * 8) of the 1-job
time); the peak memory for N files at most 1.25 times that for N / 10.
"""
import argparse
import filecmp
import os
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


def run(command, output):
    """Runs `command` with its table going to `output`; returns its wall-clock seconds."""
    with open(output, "wb") as out, open(os.devnull, "wb") as err:
        start = time.perf_counter()
        code = subprocess.run(command, stdout=out, stderr=err).returncode
        seconds = time.perf_counter() - start
    if code not in (0, 1):
        sys.exit("%s ended with status %d" % (" ".join(command), code))
    return seconds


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


def row(name, value, reference, budget, unit="ms"):
    ratio = value / reference
    over = "  OVER" if ratio > budget else ""
    print("%-40s %12.1f %12.1f %7.3fx %9.3fx%s   (%s)" % (name, value, reference, ratio, budget,
                                                        over, unit))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--files", type=int, default=100000)
    parser.add_argument("--repetitions", type=int, default=5)
    args = parser.parse_args()
    program = os.path.abspath(args.program)

    folder = tempfile.mkdtemp(prefix="orvel-score-bench-")
    try:
        sessions = os.path.join(folder, "sessions")
        print("Writing %d session files to %s ..." % (args.files, sessions), flush=True)
        subprocess.run([sys.executable, GENERATOR, sessions, str(args.files)], check=True)
        table = os.path.join(folder, "table.csv")
        reference_table = os.path.join(folder, "reference.csv")

        # The table names the program that made it; the reference writes the same.
        scored_by = subprocess.run([program, "--version"], check=True, capture_output=True,
                                   text=True).stdout.strip()
        runs = {
            "default": [program, sessions],
            "one": [program, "--jobs", "1", sessions],
            "eight": [program, "--jobs", "8", sessions],
            "reference": [sys.executable, REFERENCE, "--scored-by", scored_by, sessions],
        }
        run(runs["default"], table)  # the files into the page cache
        seconds = {name: [] for name in runs}
        for _ in range(args.repetitions):
            for name, command in runs.items():
                output = reference_table if name == "reference" else table
                seconds[name].append(run(command, output))
        same = filecmp.cmp(table, reference_table, shallow=False)

        tenth = os.path.join(sessions, "part-0")
        rss_tenth = max(peak_kb([program, tenth], table) for _ in range(args.repetitions))
        rss_all = max(peak_kb([program, sessions], table) for _ in range(args.repetitions))
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    ms = {name: 1000 * statistics.median(values) for name, values in seconds.items()}
    jobs = len(os.sched_getaffinity(0))
    print()
    print("orvel-score and the Python reference write %s tables."
          % ("the same" if same else "DIFFERENT"))
    print("%d files, median of %d: orvel-score with %d jobs %.0f ms, 1 job %.0f ms, "
          "8 jobs %.0f ms; reference %.0f ms." % (args.files, args.repetitions, jobs,
                                                  ms["default"], ms["one"], ms["eight"],
                                                  ms["reference"]))
    for name, values in seconds.items():
        print("  %-9s %s" % (name, " ".join("%.0f" % (1000 * v) for v in values)))
    print("Speed-up over the reference: %.1fx (goal 20x). Scaling from 1 to 8 jobs: %.2f of "
          "linear (goal 0.7). Peak memory: %.1f MB for %d files, %.1f MB for %d."
          % (ms["reference"] / ms["default"], ms["one"] / (8 * ms["eight"]), rss_tenth / 1024,
             args.files // 10, rss_all / 1024, args.files))
    print()
    print("%-40s %12s %12s %8s %10s" % ("figure", "value", "reference", "ratio", "budget"))
    row("orvel_score_%d_files" % args.files, ms["default"], ms["reference"], 1 / 20)
    row("orvel_score_%d_files_8_jobs" % args.files, ms["eight"], ms["one"], 1 / (0.7 * 8))
    row("orvel_score_peak_rss_%d_files" % args.files, rss_all / 1024, rss_tenth / 1024, 1.25,
        "MB")
    return 0 if same else 1


if __name__ == "__main__":
    sys.exit(main())
