#!/usr/bin/env python3
"""Fails when engine or installer code talks to the operating system other than through platform/.

Outside platform/, no file of app/, shell/, core/, common/, resource/, script/, graphics/, sound/ or
installer/ may include an operating-system or windowing header, call the C library's process
environment or clock-of-day functions, or open or read files through stdio. Engine headers include no
third-party library header either (those types stay inside the .cpp files that use them). Writing
diagnostics to standard error is allowed. Each finding names the file, the line and what was found.

Usage: check_os_use.py [ROOT]   (ROOT defaults to the repository holding this script)
"""
import re
import sys

from tree_check import run, source_files

FOLDERS = ["app", "shell", "core", "common", "resource", "script", "graphics", "sound", "installer"]

SYSTEM_HEADERS = re.compile(
    r'^\s*#\s*include\s*[<"]\s*('
    r'SDL[^>"]*|ft2build\.h|freetype/[^>"]*|fontconfig/[^>"]*|iconv\.h|unistd\.h|sys/[^>"]*|dirent\.h|'
    r'pthread\.h|dlfcn\.h|spawn\.h|fcntl\.h|X11/[^>"]*|wayland[^>"]*|libav[a-z]*/[^>"]*|libsw[a-z]*/[^>"]*)\s*[>"]')
LIBRARY_HEADERS = re.compile(
    r'^\s*#\s*include\s*[<"]\s*(jpeglib\.h|jerror\.h|png\.h|zlib\.h|vorbis/[^>"]*|ogg/[^>"]*)\s*[>"]')
CALLS = re.compile(
    r'(?<![\w.>:])(?:std::|::)?(getenv|secure_getenv|setenv|unsetenv|putenv|localtime|localtime_r|gmtime|gmtime_r|'
    r'time|fopen|freopen|fdopen|tmpfile|popen|fread|fseek|fseeko|ftell|ftello|fclose|fgetc|fgets|fileno|fstat|stat)\s*\(')
STDIO_HANDLE = re.compile(r'(?<![\w])(?:std::)?FILE\s*\*')
ENGINE_HEADER_FOLDERS = {"shell", "core", "common", "resource", "script", "graphics", "sound"}


def strip_comments_and_strings(text):
    """The code with comments and string and character literals blanked, line breaks kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def findings(root):
    for folder, rel, text in source_files(root, FOLDERS):
        for number, line in enumerate(text.split("\n"), 1):
            m = SYSTEM_HEADERS.match(line)
            if m:
                yield f"{rel}:{number}: operating-system header <{m.group(1)}>"
            m = LIBRARY_HEADERS.match(line)
            if m and rel.endswith(".h") and folder in ENGINE_HEADER_FOLDERS:
                yield f"{rel}:{number}: third-party header <{m.group(1)}> in an engine header"
        for number, line in enumerate(strip_comments_and_strings(text).split("\n"), 1):
            if line.lstrip().startswith("#"):
                continue
            for m in CALLS.finditer(line):
                yield f"{rel}:{number}: call of {m.group(1)}()"
            if STDIO_HANDLE.search(line):
                yield f"{rel}:{number}: a stdio file handle (FILE*)"


if __name__ == "__main__":
    sys.exit(run(findings, "use(s) of the operating system outside platform/"))
