#!/usr/bin/env python3
"""The layer check and the operating-system check on small planted trees: a clean tree passes, a planted
upward include, system header or clock-of-day call fails and is named by file and line."""
import os
import subprocess
import sys
import tempfile
import unittest

TOOLS = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "tools")


def run(script, root):
    result = subprocess.run([sys.executable, os.path.join(TOOLS, script), root], capture_output=True, text=True)
    return result.returncode, result.stdout


class Tree:
    def __init__(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.write("core/object_tree.h", '#pragma once\n#include "platform/files.h"\n#include <cstdint>\n')
        self.write("script/scheduler.cpp", '#include "core/object_tree.h"\n#include "script/scheduler.h"\n')
        self.write("shell/frame_loop.cpp", '#include "graphics/compositor.h"\n#include "sound/sound_thread.h"\n')
        self.write("installer/main.cpp", '#include "platform/window.h"\n#include <cstdio>\n'
                   'int main() { std::fprintf(stderr, "getenv(HOME) time()\\n"); }\n')
        self.write("platform/files.cpp", '#include <unistd.h>\n#include <cstdlib>\nchar* h = getenv("HOME");\n')

    def write(self, rel, text):
        path = os.path.join(self.root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)


class LayerCheck(unittest.TestCase):
    def test_clean_tree_passes(self):
        tree = Tree()
        self.assertEqual(run("check_layers.py", tree.root), (0, ""))

    def test_planted_upward_include_fails_naming_file_and_line(self):
        tree = Tree()
        tree.write("core/errors.cpp", '#include "core/errors.h"\n\n#include "shell/cursor.h"\n')
        code, out = run("check_layers.py", tree.root)
        self.assertEqual(code, 1)
        self.assertIn("core/errors.cpp:3:", out)
        self.assertIn("shell/cursor.h", out)

    def test_sibling_and_installer_includes_fail(self):
        tree = Tree()
        tree.write("graphics/gpu_frame.cpp", '#include "sound/movie_state.h"\n')
        tree.write("installer/setup.cpp", '#include "core/errors.h"\n')
        code, out = run("check_layers.py", tree.root)
        self.assertEqual(code, 1)
        self.assertIn("graphics/gpu_frame.cpp:1:", out)
        self.assertIn("installer/setup.cpp:1:", out)


class OsCheck(unittest.TestCase):
    def test_clean_tree_passes(self):
        tree = Tree()
        self.assertEqual(run("check_os_use.py", tree.root), (0, ""))

    def test_planted_system_header_fails_naming_file_and_line(self):
        tree = Tree()
        tree.write("resource/pack_stream.cpp", '#include <cstdio>\n#include <sys/stat.h>\n')
        code, out = run("check_os_use.py", tree.root)
        self.assertEqual(code, 1)
        self.assertIn("resource/pack_stream.cpp:2:", out)
        self.assertIn("sys/stat.h", out)

    def test_planted_calls_and_stdio_files_fail(self):
        tree = Tree()
        tree.write("shell/init_application.cpp",
                   '// time() in a comment is fine\nvoid F() {\n  std::srand(std::time(nullptr));\n'
                   '  FILE* f = fopen("x", "rb");\n  const char* h = getenv("HOME");\n}\n')
        code, out = run("check_os_use.py", tree.root)
        self.assertEqual(code, 1)
        self.assertNotIn(":1:", out)
        for expected in (":3: call of time()", ":4: call of fopen()", ":4: a stdio file handle", ":5: call of getenv()"):
            self.assertIn("shell/init_application.cpp" + expected, out)

    def test_third_party_header_in_an_engine_header_fails(self):
        tree = Tree()
        tree.write("graphics/image_decode.h", '#pragma once\n#include <jpeglib.h>\n')
        tree.write("graphics/decode_jpeg.cpp", '#include <jpeglib.h>\n')
        code, out = run("check_os_use.py", tree.root)
        self.assertEqual(code, 1)
        self.assertIn("graphics/image_decode.h:2:", out)
        self.assertNotIn("decode_jpeg.cpp", out)


if __name__ == "__main__":
    unittest.main()
