"""What the tree checks share: walking the source files of some folders and reporting findings."""
import os
import sys


def source_files(root, folders):
    """(folder, relative path, text) of every .cpp and .h file below the folders, in sorted order."""
    for folder in folders:
        for dirpath, dirnames, names in os.walk(os.path.join(root, folder)):
            dirnames.sort()
            for name in sorted(names):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(dirpath, name)
                    with open(path, encoding="utf-8", errors="replace") as f:
                        yield folder, os.path.relpath(path, root), f.read()


def run(findings, summary):
    """Prints every finding for the tree named on the command line (default: this repository) and answers
    the exit status: 1 when there were any, with `summary` and their count on standard error."""
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = list(findings(root))
    for line in found:
        print(line)
    if found:
        print(f"{os.path.basename(sys.argv[0])}: {len(found)} {summary}", file=sys.stderr)
        return 1
    return 0
