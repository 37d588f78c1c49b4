#!/usr/bin/python3
"""Runs the README's pandas example on a table and its dictionary, in the current
folder (scores.csv, dictionary.csv), and prints what pandas made of each column
as JSON: its dtype and its values as text ("<NA>" for a missing value).

Usage: read_with_pandas.py README.md
"""
import json
import re
import sys

import pandas as pd  # noqa: F401 (the example imports it too)


def main():
    readme = open(sys.argv[1], encoding="utf-8").read()
    start = readme.index("--dictionary FILE")
    example = re.search(r"```python\n(.*?)```", readme[start:], re.S).group(1)
    example = "\n".join(line[2:] if line.startswith("  ") else line
                        for line in example.splitlines())
    names = {}
    exec(example, names)
    table = names["t"]
    print(json.dumps({
        column: {
            "dtype": str(table[column].dtype),
            "values": ["<NA>" if pd.isna(v) else str(v) for v in table[column]],
        }
        for column in table.columns
    }))


if __name__ == "__main__":
    main()
