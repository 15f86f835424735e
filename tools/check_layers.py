#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

Layers, from the bottom: common/ (header-only) <- platform/ <- core/ <- resource/ <- script/
<- graphics/, sound/ <- shell/ <- app/. graphics/ and sound/ include neither each other nor shell/.
installer/ stands on common/ and platform/ only. Each finding names the file, the line and the header.

Usage: check_layers.py [ROOT]   (ROOT defaults to the repository holding this script)
"""
import re
import sys

from tree_check import run, source_files

RANK = {"common": 0, "platform": 1, "core": 2, "resource": 3, "script": 4,
        "graphics": 5, "sound": 5, "shell": 6, "app": 7}
# What each folder may include besides itself.
ALLOWED = {layer: {other for other, r in RANK.items() if r < rank} for layer, rank in RANK.items()}
ALLOWED["installer"] = {"common", "platform"}
CHECKED = sorted(ALLOWED)

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]*"')


def findings(root):
    for layer, rel, text in source_files(root, CHECKED):
        for number, line in enumerate(text.split("\n"), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if target == layer or target not in ALLOWED:
                continue
            if target not in ALLOWED[layer]:
                yield f"{rel}:{number}: {layer}/ includes {target}/: {line.strip()}"


if __name__ == "__main__":
    sys.exit(run(findings, "include(s) of a higher or sibling layer"))
