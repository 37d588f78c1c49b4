#!/usr/bin/env python3
"""A plain orvel-score in Python, the reference of its benchmark.

Usage: orvel_score_reference.py [--scored-by TEXT] PATH... > table.csv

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
import datetime
import json
import os
import re
import sys

LETTERS = "ABCDEFG"
NORMAL = dict(zip(LETTERS, [99, 87, 75, 50, 25, 12, 1]))
FLIPPED = dict(zip(LETTERS, [1, 12, 25, 50, 75, 87, 99]))
REVERSED = {"A": {0, 6, 8, 12, 14, 15}, "B": {3, 7, 13, 14, 15, 17}}
PCTS = [5, 20, 35, 50, 65, 80, 95]
UNAIDED_ANCHORS = [38, 54, 63, 70, 79, 86, 99]
AIDED_ANCHORS = [10, 18, 26, 33, 41, 51, 82]
BENEFIT_ANCHORS = [-5, 16, 26, 35, 42, 50, 67]
COLUMNS = ["file", "last_name", "first_name", "date_of_birth", "test_date", "age_at_test",
           "gender", "clinician", "form", "layout", "test_type", "answered_unaided",
           "answered_aided", "unaided", "aided", "benefit", "unaided_better_than",
           "aided_better_than", "benefit_better_than", "stored_scores", "scored_by"]
DATE = re.compile(r"(0[1-9]|1[0-2]|[1-9])/(0[1-9]|[12][0-9]|3[01]|[1-9]| [1-9])/([0-9]{4})")
SCORED_BY = "orvel-score"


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


def date_of(text):
    """The date a month/day/year text names, white space around it allowed."""
    match = DATE.fullmatch(text.strip())
    if not match:
        return None
    try:
        return datetime.date(int(match[3]), int(match[1]), int(match[2]))
    except ValueError:
        return None


def iso_or_stored(text):
    date = date_of(text)
    return date.isoformat() if date else text


def age(birth, tested):
    if birth is None or tested is None or birth > tested:
        return ""
    return str(tested.year - birth.year - ((tested.month, tested.day) < (birth.month, birth.day)))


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
    texts = [os.fsdecode(path).encode("utf-8", "surrogateescape").decode("utf-8", "replace"),
             patient.get("last_name", ""), patient.get("first_name", ""),
             iso_or_stored(patient.get("dob", "")), iso_or_stored(patient.get("test_date", ""))]
    more = [patient.get("gender", ""), patient.get("clinician", ""), form,
            config.get("layout", ""), test_type]
    years = age(date_of(patient.get("dob", "")), date_of(patient.get("test_date", "")))
    return [guarded(t) for t in texts] + [years] + [guarded(t) for t in more] + [
        str(sum(x in NORMAL for x in unaided)),
        str(sum(x in NORMAL for x in aided)) if both else "",
        number(u), number(a), number(b),
        figure(percentile(u, UNAIDED_ANCHORS), True),
        figure(percentile(a, AIDED_ANCHORS), True) if both else "",
        figure(percentile(b, BENEFIT_ANCHORS), False) if both else "",
        state,
        SCORED_BY,
    ]


def main():
    global SCORED_BY
    args = sys.argv[1:]
    if args[:1] == ["--scored-by"] and len(args) >= 2:
        SCORED_BY, args = args[1], args[2:]
    if not args:
        sys.exit(__doc__)
    out = csv.writer(sys.stdout, lineterminator="\r\n")
    out.writerow(COLUMNS)
    status = 0
    for path in session_paths(args):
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
