#!/usr/bin/env python3
"""Writes varied ORVEL session files for the orvel-score benchmark.

Usage: generate_sessions.py FOLDER [COUNT]

The files go to FOLDER/part-0 ... part-9 (a tenth of COUNT in each), in clinic
and year folders below them: both forms and none, every test
type, full, partial and odd answers, names with quotes, backslashes, accents,
emoji and control characters, stored scores that agree, disagree, are integers
or are missing, members left out, and about one file in 200 that the reader
refuses. A few files of other names lie beside them and are not searched.
The same COUNT always gives the same files.
"""
import json
import os
import random
import sys

# The stored scores that agree are scored by the reference's own code; no
# __pycache__ is left in the source tree for it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference"))
from orvel_score_reference import REVERSED, mean as reference_mean  # noqa: E402

LETTERS = ["A", "B", "C", "D", "E", "F", "G"]
ODD_ANSWERS = ["", "", "", "b", "H", "X", " A"]
FIRST = ["Ana", "Ben", "Renée", "Zoë", "José", "Li", "Ólafur", "Åsa", "Chloé \"CJ\"", "Ngozi"]
LAST = ["Moreau", "O'Brien", "Nguyen", "Smith, Jr.", "Back\\slash", "Tab\tName", "Line\nBreak",
        "=HYPERLINK(\"x\")", "-Dash", "@home", "Émile 😀", "中村", "Okafor"]
CLINICIANS = ["Dr. Osei", "Dr. Kim", "", "J. Müller", "+31 20 555 0100", "Dr.\u007f\u0001"]


def mean(answers, form):
    return reference_mean(answers, REVERSED["A" if form == "A" else "B"])


def answers(rng):
    kind = rng.random()
    if kind < 0.6:
        return [rng.choice(LETTERS) for _ in range(18)]
    if kind < 0.9:
        return [rng.choice(LETTERS) if rng.random() < 0.6 else rng.choice(ODD_ANSWERS)
                for _ in range(18)]
    return [""] * 18


def session(rng):
    form = rng.choice(["A", "B", "A", "B", "", "a"])
    test_type = rng.choice(["both", "both", "unaided", "", "Both"])
    unaided = answers(rng)
    aided = answers(rng)
    computed_u = mean(unaided, form) if form else None
    computed_a = mean(aided, form) if form and test_type == "both" else None
    benefit = computed_u - computed_a if computed_u is not None and computed_a is not None else None
    stored = rng.random()
    if stored < 0.6:
        scores = {"global_unaided": computed_u, "global_aided": computed_a,
                  "global_benefit": benefit}
    elif stored < 0.75:
        scores = {"global_unaided": None, "global_aided": None, "global_benefit": None}
    elif stored < 0.85:
        scores = {"global_unaided": round(computed_u) if computed_u is not None else 50,
                  "global_aided": None, "global_benefit": None}
    else:
        scores = {"global_unaided": rng.choice([60.0, 55.5, 70]), "global_aided": 33.0}
    record = {
        "app_name": "ORVEL Questionnaire",
        "publisher": "Vantelle",
        "patient": {
            "first_name": rng.choice(FIRST),
            "last_name": rng.choice(LAST),
            "test_date": "%02d/%02d/20%02d" % (rng.randint(1, 12), rng.randint(1, 28),
                                               rng.randint(20, 26)),
            "dob": "%02d/%02d/19%02d" % (rng.randint(1, 12), rng.randint(1, 28),
                                         rng.randint(30, 99)),
            "age": str(rng.randint(20, 95)),
            "gender": rng.choice(["male", "female", "other", "", "Male"]),
            "clinician": rng.choice(CLINICIANS),
        },
        "config": {"form": form, "layout": rng.choice(["paged", "all", ""]),
                   "test_type": test_type},
        "responses_unaided": unaided,
        "responses_aided": aided,
        "scores": scores,
    }
    if rng.random() < 0.05:
        del record[rng.choice(["patient", "config", "responses_aided", "scores"])]
    if rng.random() < 0.05:
        del record["patient" if "patient" in record else "config"]
    return record


def session_bytes(rng):
    refused = rng.random()
    if refused < 0.001:
        return b'{"patient": {"first_name": "cut'
    if refused < 0.002:
        return b"\xef\xbb\xbf{}"
    if refused < 0.003:
        return b'{"patient": ["not", "an", "object"]}'
    if refused < 0.004:
        return b'{"responses_unaided": [1, 2, 3]}'
    if refused < 0.005:
        return b'{"patient": {"last_name": "\xff\xfe"}}'
    record = session(rng)
    # Like the program's own files: each member on a line, everything past ASCII
    # escaped.
    return json.dumps(record, indent=2, ensure_ascii=True).encode("ascii")


def main():
    # An option is never taken for the folder: "-h" or "--help" shows this text
    # rather than making a folder of that name.
    if len(sys.argv) not in (2, 3) or sys.argv[1].startswith("-"):
        print(__doc__, file=sys.stdout if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help")
              else sys.stderr)
        sys.exit(0 if len(sys.argv) == 2 and sys.argv[1] in ("-h", "--help") else 2)
    folder = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 100000
    rng = random.Random(count)
    for i in range(count):
        part = i * 10 // count
        sub = os.path.join(folder, "part-%d" % part, "clinic-%02d" % (i % 10),
                           "20%02d" % (20 + (i // 10) % 7))
        if i % 1000 == 0 or not os.path.isdir(sub):
            os.makedirs(sub, exist_ok=True)
        ending = ".orv" if i % 50 == 0 else ".ORV"
        name = "%s-%06d%s" % (rng.choice(["Moreau", "Nguyen", "Okafor", "Smith"]), i, ending)
        with open(os.path.join(sub, name), "wb") as out:
            out.write(session_bytes(rng))
        if i % 5000 == 0:
            with open(os.path.join(sub, "notes-%d.txt" % i), "w") as out:
                out.write("not a session\n")


if __name__ == "__main__":
    main()
