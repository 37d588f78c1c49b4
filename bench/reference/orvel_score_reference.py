#!/usr/bin/env python3
"""A plain orvel-score in Python, the reference of its benchmark.

Usage: orvel_score_reference.py PATH... > table.csv

The same job done the plain way, in one process with the standard library: walks
the folders for files ending in ".ORV" in any case, sorted by the bytes of their
whole paths; reads each with json.load; scores the answers as the Results tab does;
writes the same table with csv.writer. A file that json.load cannot read, or whose
members are not where the table looks for them, gets no row.

It skips the reader's refusal checks: the size limit, the byte-order mark (json.load
refuses one of its own), the depth limit, and the types of the members (a text that
is not a string, an answer array holding anything but strings, a score that is not a
finite number). For a file that only those checks refuse it writes a row where
orvel-score writes none.
"""
import csv
import json
import os
import sys

LETTERS = "ABCDEFG"
NORMAL = dict(zip(LETTERS, [99, 87, 75, 50, 25, 12, 1]))
FLIPPED = dict(zip(LETTERS, [1, 12, 25, 50, 75, 87, 99]))
REVERSED = {"A": {0, 6, 8, 12, 14, 15}, "B": {3, 7, 13, 14, 15, 17}}
PCTS = [5, 20, 35, 50, 65, 80, 95]
UNAIDED_ANCHORS = [38, 54, 63, 70, 79, 86, 99]
AIDED_ANCHORS = [10, 18, 26, 33, 41, 51, 82]
BENEFIT_ANCHORS = [-5, 16, 26, 35, 42, 50, 67]
COLUMNS = ["file", "last_name", "first_name", "date_of_birth", "test_date", "gender",
           "clinician", "form", "layout", "test_type", "answered_unaided", "answered_aided",
           "unaided", "aided", "benefit", "unaided_better_than", "aided_better_than",
           "benefit_better_than", "stored_scores"]


def session_paths(paths):
    for path in paths:
        if os.path.isdir(path):
            found = []
            for folder, _, names in os.walk(os.fsencode(path.rstrip("/") or "/")):
                for name in names:
                    if name.upper().endswith(b".ORV"):
                        found.append(os.path.join(folder, name))
            yield from sorted(found)
        else:
            yield os.fsencode(path)


def mean(answers, reversed_set):
    scores = [(FLIPPED if i in reversed_set else NORMAL)[a]
              for i, a in enumerate(answers) if a in NORMAL]
    return sum(scores) / len(scores) if scores else None


def percentile(score, anchors):
    if score is None:
        return None
    if score <= anchors[0]:
        return (PCTS[0], True)
    if score >= anchors[-1]:
        return (PCTS[-1], True)
    for k in range(len(anchors) - 1):
        if anchors[k] <= score <= anchors[k + 1]:
            ratio = (score - anchors[k]) / (anchors[k + 1] - anchors[k])
            return (PCTS[k] + ratio * (PCTS[k + 1] - PCTS[k]), False)
    return None


def figure(pct, better_than):
    if pct is None:
        return ""
    value, whole = pct
    value = 100 - value if better_than else value
    return str(int(value)) if whole else "%.1f" % value


def number(value):
    return "" if value is None else repr(float(value))


def guarded(text):
    return "'" + text if text[:1] in ("=", "+", "-", "@", "\t", "\r") else text


def row(path, top):
    patient = top.get("patient", {})
    config = top.get("config", {})
    stored = top.get("scores", {})
    form = config.get("form", "")
    test_type = config.get("test_type", "")
    unaided = top.get("responses_unaided", [""] * 18)
    aided = top.get("responses_aided", [""] * 18)
    u = a = b = None
    if form:
        reversed_set = REVERSED["A" if form == "A" else "B"]
        u = mean(unaided, reversed_set)
        a = mean(aided, reversed_set) if test_type == "both" else None
        b = u - a if u is not None and a is not None else None
    both = test_type == "both"
    computed = [u, a, b]
    saved = [stored.get(k) for k in ("global_unaided", "global_aided", "global_benefit")]
    if all(s == c if s is not None and c is not None else s is c
           for s, c in zip(saved, computed)):
        state = "same"
    elif all(s is None for s in saved):
        state = "absent"
    else:
        state = "differ"
    texts = [os.fsdecode(path), patient.get("last_name", ""), patient.get("first_name", ""),
             patient.get("dob", ""), patient.get("test_date", ""), patient.get("gender", ""),
             patient.get("clinician", ""), form, config.get("layout", ""), test_type]
    return [guarded(t) for t in texts] + [
        str(sum(x in NORMAL for x in unaided)),
        str(sum(x in NORMAL for x in aided)) if both else "",
        number(u), number(a), number(b),
        figure(percentile(u, UNAIDED_ANCHORS), True),
        figure(percentile(a, AIDED_ANCHORS), True) if both else "",
        figure(percentile(b, BENEFIT_ANCHORS), False) if both else "",
        state,
    ]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = csv.writer(sys.stdout, lineterminator="\r\n")
    out.writerow(COLUMNS)
    status = 0
    for path in session_paths(sys.argv[1:]):
        try:
            with open(path, encoding="utf-8") as f:
                out.writerow(row(path, json.load(f)))
        except (OSError, ValueError, AttributeError, TypeError) as error:
            print("%s: %s" % (os.fsdecode(path), error), file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8", newline="")
    sys.exit(main())
