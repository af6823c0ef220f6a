#!/usr/bin/env python3
"""The layering checker on small trees: what it must name and what it must let pass.

    check_layers_test.py TOOLS_DIR
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(sys.argv.pop(1) if len(sys.argv) > 1 else "tools", "check_layers.py")

# (including file, include line, fragment of the report or None when allowed)
CASES = [
    ("content/a.cpp", '#include "render/camera.h"', "content may not use render"),
    ("render/a.cpp", '#include "content/textures.h"', None),
    ("base/a.cpp", '#include "content/random.h"', "base may not use content"),
    ("scenes/torus/a.cpp", '#include "show/show_script.h"', "scenes may not use show"),
    ("frame/a.cpp", '#include "platform/gl_window.h"', None),
    ("scenes/a.cpp", '#include "platform/gl_procs.h"', "scenes may not use platform"),
    ("sound/synth/a.cpp", '#include "platform/thread.h"', "sound may not use platform"),
    ("sound/synth/a.cpp", '#include "sound/output/ring.h"', "sound may not use sound/output"),
    ("sound/output/a.cpp", '#include "platform/audio_device.h"', None),
    ("sound/output/a.cpp", '#include "sound/player/song_player.h"', None),
    ("platform/a.cpp", '#include "base/math.h"', "platform may not use base"),
    ("frame/a.cpp", '#include "platform/win32/wide_text.h"', "use the header in platform/"),
    ("render/a.cpp", '#include "platform/linux/outline_face.h"', "use the header in platform/"),
    ("platform/linux/a.cpp", '#include "platform/linux/outline_face.h"', None),
    ("frame/a.cpp", "#include <windows.h>", "only platform/ includes"),
    ("platform/win32/a.cpp", "#include <windows.h>", None),
    ("frame/a.cpp", '#include "tests/render/gl_context.h"', "frame may not use tests"),
    ("capture/a.cpp", '#include "frame/show_entry.h"', None),
    ("capture/a.cpp", '#include "platform/video_writer.h"', None),
    ("frame/a.cpp", '#include "capture/capture_plan.h"', "frame may not use capture"),
    ("tests/a/a.cpp", '#include "tools/song/score_reader.h"', None),
    ("frame/a.cpp", "#include <SDL2/SDL.h>", "only platform/ includes SDL2"),
    ("render/a.cpp", "#include <GL/glu.h>", "only platform/ includes"),
    ("content/a.cpp", "#include <GL/gl.h>", "content/ makes no GL calls"),
    ("render/a.cpp", "#include <GL/gl.h>", None),
    ("extra/a.cpp", '#include "base/math.h"', "lies in no layer"),
]


def run_checker(root):
    result = subprocess.run(
        [sys.executable, CHECKER, root], capture_output=True, text=True, check=False
    )
    return result.returncode, result.stdout


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class CheckLayersTest(unittest.TestCase):
    def test_each_case_is_named_or_passes(self):
        for rel, line, expected in CASES:
            with self.subTest(file=rel, include=line), tempfile.TemporaryDirectory() as root:
                write(root, rel, "// fixture\n" + line + "\n")
                code, out = run_checker(root)
                if expected is None:
                    self.assertEqual((code, out), (0, ""))
                else:
                    self.assertEqual(code, 1)
                    self.assertIn(f"{rel}", out)
                    self.assertIn(expected, out)

    def test_relative_include_resolves_beside_the_file(self):
        # "util.h" next to a test is the test's own helper, not a top-level file.
        with tempfile.TemporaryDirectory() as root:
            write(root, "tests/synth/util.h", "#pragma once\n")
            write(root, "tests/synth/a.cpp", '#include "util.h"\n')
            write(root, "content/b.cpp", '#include "b_local.h"\n')
            write(root, "content/b_local.h", "#pragma once\n")
            self.assertEqual(run_checker(root), (0, ""))

    def test_build_trees_and_every_offence_of_a_file_are_reported_apart(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "build/CMakeCache.txt", "")
            write(root, "build/content/generated.cpp", '#include "frame/show_entry.h"\n')
            write(root, "content/a.cpp", '#include "render/x.h"\n#include "scenes/y.h"\n')
            code, out = run_checker(root)
            self.assertEqual(code, 1)
            self.assertNotIn("build/", out)
            self.assertIn("content/a.cpp:1:", out)
            self.assertIn("content/a.cpp:2:", out)


if __name__ == "__main__":
    unittest.main()
