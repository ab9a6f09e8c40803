#!/usr/bin/env python3
"""Checks that every include points down the layer order of the README.

Each tracked C++ file belongs to the layer folder it sits in (its sources,
tests, test support, fuzz targets and dialogs alike); bench/ and tools/ sit
on top. An include names a layer either by its first path component
("engine/file_hash.h"), or by a test-support header ("testsupport/x.h",
found in <layer>/testsupport/include/), or by a bare name found beside the
file or in one layer's fuzz/ or tests/ folder. A file may include its own
layer and the layers listed before it, never one after it.

Prints one line per upward include and exits 1 when there is any.
"""
import os
import re
import subprocess
import sys

LAYERS = ["common", "bignum", "primitives", "engine", "ecc", "login", "keys",
          "signing", "ecrypt", "symmetric", "gnupg", "app", "tools"]
TOP = len(LAYERS)  # bench/ and anything outside the layers
RANK = {name: i for i, name in enumerate(LAYERS)}
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')


def rank_of(path):
    first = path.split("/", 1)[0]
    return RANK.get(first, TOP)


def main():
    root = subprocess.check_output(["git", "rev-parse", "--show-toplevel"],
                                   text=True).strip()
    os.chdir(root)
    files = subprocess.check_output(
        ["git", "ls-files", "-co", "--exclude-standard", "*.cpp", "*.h", "*.hpp", "*.cc"],
        text=True).split()
    # Test-support headers and fuzz/test helpers by name, with their layers.
    provided = {}
    for f in files:
        parts = f.split("/")
        if len(parts) >= 4 and parts[1] == "testsupport" and parts[2] == "include":
            provided.setdefault("/".join(parts[3:]), set()).add(rank_of(f))
        if len(parts) == 3 and parts[1] in ("fuzz", "tests"):
            provided.setdefault(parts[2], set()).add(rank_of(f))
    bad = []
    for f in files:
        if not os.path.exists(f):
            continue
        own = rank_of(f)
        here = os.path.dirname(f)
        with open(f, encoding="utf-8", errors="replace") as fh:
            for lineno, line in enumerate(fh, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                inc = m.group(1)
                first = inc.split("/", 1)[0]
                if first in RANK and "/" in inc:
                    target = RANK[first]
                elif os.path.exists(os.path.join(here, inc)):
                    continue
                elif inc in provided:
                    # The lowest layer that has it: a name that several
                    # layers provide counts for the most lenient reading.
                    target = min(provided[inc])
                else:
                    continue  # system and library headers
                if target > own:
                    bad.append(f"{f}:{lineno}: includes {inc} ({LAYERS[target]}) "
                               f"from {LAYERS[own] if own < TOP else 'top'}")
    for b in bad:
        print(b)
    if bad:
        print(f"{len(bad)} upward include(s)")
        return 1
    print("floors: every include points down the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
