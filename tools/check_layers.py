#!/usr/bin/env python3
"""Checks every quoted include of the source tree against the layering.

    tools/check_layers.py [SOURCE_DIR]

Prints one line per include that goes against the layers (file:line, the
include, and what the including layer may use) and exits 1 when there is
any; silent with exit 0 when the tree keeps to them. The chain is the one
README.md states; change both together.

Quoted includes are resolved next to the including file first, then from the
top of the tree, as the compiler finds them. Folders holding a CMakeCache.txt
(build trees) and hidden folders are skipped.
"""

import os
import re
import sys

# What each layer may include besides itself. The chain capture > frame >
# show > scenes > render > content > base is relaxed: a layer may use any
# layer below it. Sound stands beside the chain on base; its output, render,
# the frame and the capture program are the only ones that reach platform/.
CHAIN = ["capture", "frame", "show", "scenes", "render", "content", "base"]
MAY_USE = {name: set(CHAIN[i + 1 :]) for i, name in enumerate(CHAIN)}
MAY_USE["render"] |= {"platform", "data"}
MAY_USE["frame"] |= {"sound", "sound/output", "platform", "data"}
MAY_USE["capture"] |= MAY_USE["frame"]
MAY_USE["sound"] = {"base"}
MAY_USE["sound/output"] = {"sound", "platform", "base"}
MAY_USE["platform"] = set()
MAY_USE["data"] = set()
LAYERS = set(MAY_USE)
# Tools (converters and user programs) stand above every layer; test suites
# and benchmarks above those, and they also check what the tools hold.
MAY_USE["tools"] = set(LAYERS)
MAY_USE["tests"] = LAYERS | {"tools"}
MAY_USE["bench"] = LAYERS | {"tools", "tests"}

# System headers kept to one place: the libraries platform/ wraps, and GL,
# which the CPU-side layers never see.
PLATFORM_LIBRARIES = re.compile(
    r"<(SDL2?/|SDL\.h|ft2build\.h|freetype/|fontconfig/|GL/glu\.h|windows\.h|dsound\.h|mmsystem\.h)",
    re.IGNORECASE,
)
# platform/ keeps one implementation per system in a folder of its own; the
# layers above see only the headers at platform/'s top.
PLATFORM_IMPLEMENTATION = re.compile(r"^platform/[^/]+/")
GL_HEADERS = re.compile(r"<GL/")
NO_GL = {"base", "content", "sound", "sound/output", "data"}

SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*(".*?"|<.*?>)')


def layer_of(rel_path):
    """The layer a tree-relative path belongs to, or None."""
    parts = rel_path.split("/")
    if len(parts) >= 3 and parts[0] == "sound" and parts[1] == "output":
        return "sound/output"
    if len(parts) >= 2 and parts[0] in MAY_USE:
        return parts[0]
    return None


def source_files(root):
    for folder, dirs, files in os.walk(root):
        dirs[:] = sorted(
            d
            for d in dirs
            if not d.startswith(".")
            and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt"))
        )
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(folder, name)


def resolve(root, including_file, target):
    """The include's tree-relative path, as the compiler would find it."""
    beside = os.path.join(os.path.dirname(including_file), target)
    path = beside if os.path.exists(beside) else os.path.join(root, target)
    return os.path.relpath(os.path.normpath(path), root).replace(os.sep, "/")


def check_file(root, path):
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    layer = layer_of(rel)
    if layer is None:
        yield f"{rel}: lies in no layer; place it in one of {', '.join(sorted(MAY_USE))}"
        return
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.readlines()
    for number, line in enumerate(lines, 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        spelled = match.group(1)
        where = f"{rel}:{number}: {spelled}"
        if spelled.startswith("<"):
            if layer != "platform" and PLATFORM_LIBRARIES.match(spelled):
                yield f"{where}: only platform/ includes SDL2, FreeType, fontconfig, GLU or Win32"
            elif layer in NO_GL and GL_HEADERS.match(spelled):
                yield f"{where}: {layer}/ makes no GL calls; GL belongs in render/"
            continue
        target = resolve(root, path, spelled[1:-1])
        used = layer_of(target)
        if used == "platform" and layer != "platform" and PLATFORM_IMPLEMENTATION.match(target):
            yield f"{where}: {layer} includes a system's implementation; use the header in platform/"
            continue
        if used == layer:
            continue
        if used is None:
            yield f"{where}: {target} lies in no layer"
        elif used not in MAY_USE[layer]:
            allowed = ", ".join(sorted(MAY_USE[layer])) or "nothing"
            yield f"{where}: {layer} may not use {used} ({layer} may use: {allowed})"


def main(argv):
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = [p for path in source_files(root) for p in check_file(root, path)]
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
