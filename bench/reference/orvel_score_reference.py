#!/usr/bin/env python3
"""A straightforward orvel-score in Python, the reference of its benchmark.

Usage: orvel_score_reference.py [--scored-by TEXT] PATH... > table.csv

Does the same job with the standard library alone: walks the folders for files
ending in ".ORV" in any case, sorted by the bytes of their whole paths; reads
each file and refuses it the way the program's reader does (size, byte-order
mark, UTF-8, JSON, and the shape of the record); scores the answers as the
Results tab does; writes the same CSV table. One process, one file at a time.
"""
import csv
import datetime
import json
import math
import os
import re
import sys

MAX_BYTES = 1024 * 1024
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


class Refused(Exception):
    pass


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


def record_of(path):
    with open(path, "rb") as f:
        data = f.read(MAX_BYTES + 1)
    if len(data) > MAX_BYTES:
        raise Refused("too large")
    if data.startswith(b"\xef\xbb\xbf"):
        raise Refused("byte-order mark")
    try:
        top = json.loads(data.decode("utf-8"))
    except (UnicodeDecodeError, ValueError) as error:
        raise Refused(str(error))
    if not isinstance(top, dict):
        raise Refused("top level")
    for key in ("app_name", "publisher"):
        if key in top and not isinstance(top[key], str):
            raise Refused(key)
    sections = {}
    for key in ("patient", "config", "scores"):
        value = top.get(key, {})
        if not isinstance(value, dict):
            raise Refused(key)
        sections[key] = value
    for key in ("first_name", "last_name", "test_date", "dob", "age", "gender", "clinician"):
        if key in sections["patient"] and not isinstance(sections["patient"][key], str):
            raise Refused(key)
    for key in ("form", "layout", "test_type"):
        if key in sections["config"] and not isinstance(sections["config"][key], str):
            raise Refused(key)
    for key in ("responses_unaided", "responses_aided"):
        if key in top:
            if not isinstance(top[key], list) or not all(isinstance(a, str) for a in top[key]):
                raise Refused(key)
    for key in ("global_unaided", "global_aided", "global_benefit"):
        value = sections["scores"].get(key)
        if value is not None and (isinstance(value, bool) or
                                  not isinstance(value, (int, float)) or
                                  not math.isfinite(value)):
            raise Refused(key)
    return top, sections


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


def row(path, top, sections):
    patient, config, stored = sections["patient"], sections["config"], sections["scores"]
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
            top, sections = record_of(path)
        except (OSError, Refused) as error:
            print("%s: %s" % (os.fsdecode(path), error), file=sys.stderr)
            status = 1
            continue
        out.writerow(row(path, top, sections))
    sys.stdout.flush()
    return status


if __name__ == "__main__":
    sys.stdout.reconfigure(encoding="utf-8", errors="surrogateescape", newline="")
    sys.exit(main())
