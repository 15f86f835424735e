#!/usr/bin/env python3
"""Gathers the table rows that the benchmark programs print and prints them as one table.

A row is a line "row<TAB>measure<TAB>engine<TAB>anchor<TAB>ratio<TAB>goal" (bench/ratio_reporter.h says
what each field holds); every other line is left out. Reads the files named on the command line, or the
standard input when none is named.
"""
import sys

HEADINGS = ("measure", "engine", "anchor", "ratio", "goal")


def rows_of(lines):
    for line in lines:
        fields = line.rstrip("\n").split("\t")
        if fields[0] == "row" and len(fields) == 6:
            yield fields[1:]


def main(paths):
    rows = []
    if paths:
        for path in paths:
            with open(path, encoding="utf-8", errors="replace") as f:
                rows.extend(rows_of(f))
    else:
        rows.extend(rows_of(sys.stdin))
    table = [HEADINGS] + rows
    widths = [max(len(r[i]) for r in table) for i in range(len(HEADINGS))]
    for n, r in enumerate(table):
        print("  ".join(cell.ljust(w) if i == 0 else cell.rjust(w) for i, (cell, w) in enumerate(zip(r, widths))).rstrip())
        if n == 0:
            print("  ".join("-" * w for w in widths))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
