#!/usr/bin/env python3
"""The table of skipped tests in docs/testing.md held against what CTest reported as
skipped in a build's last run, so that the table cannot go stale: each
test that was skipped is in a row whose condition holds for the build, and
each test in such a row was skipped.

Usage: skipped_tests.py BUILD_DIR [--doc docs/testing.md]
Reads BUILD_DIR/ctest-results.xml (the JUnit file that the test presets
write) and BUILD_DIR/CMakeCache.txt, from which, and from the host, it
tells which conditions hold. A row whose condition it cannot read fails it:
a new row comes with its condition here.
"""

import argparse
import locale
import os
import re
import shutil
import subprocess
import sys
from xml.etree import ElementTree


class Build:
    """What the rows' conditions ask of the build and the host."""

    def __init__(self, build_dir):
        cache = {}
        with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as f:
            for line in f:
                m = re.match(r"([\w.-]+):\w+=(.*)$", line.rstrip("\n"))
                if m:
                    cache[m.group(1)] = m.group(2)
        # The cross build's toolchain file names the compiler's thread model.
        self.windows = "RECECHO_MINGW_THREADS" in cache
        self.linux = not self.windows
        # The option as CMake reads it: a false constant is none.
        sanitizers = cache.get("RECECHO_SANITIZERS", "").upper()
        self.sanitizers = not (sanitizers in ("", "0", "OFF", "NO", "FALSE", "N", "IGNORE",
                                              "NOTFOUND") or sanitizers.endswith("-NOTFOUND"))
        self.optimized = cache.get("CMAKE_BUILD_TYPE") in ("Release", "RelWithDebInfo",
                                                           "MinSizeRel")
        build_type = cache.get("CMAKE_BUILD_TYPE", "").upper()
        self.asserting = "-DNDEBUG" not in (
            cache.get("CMAKE_CXX_FLAGS", "") + " " +
            cache.get("CMAKE_CXX_FLAGS_" + build_type, ""))
        # The implementations that this processor lacks (the Windows build
        # runs on this processor too, under wine).
        try:
            with open("/proc/cpuinfo", encoding="utf-8") as f:
                flags = set(re.findall(r"^flags\s*:(.*)$", f.read(), re.M)[0].split())
        except (OSError, IndexError):
            flags = set()
        self.ssse3 = "ssse3" in flags
        self.avx2 = {"avx2", "bmi1", "bmi2"} <= flags
        self.in_use_readable = {"avx", "xgetbv1"} <= flags
        self.exhaustive = cache.get("RECECHO_EXHAUSTIVE_TEXT", "OFF") == "ON"
        self.mandoc = not cache.get("RECECHO_MANDOC", "").endswith("NOTFOUND")
        self.man = shutil.which("man") is not None
        self.qemu = not cache.get("RECECHO_QEMU", "").endswith("NOTFOUND")
        self.strace = shutil.which("strace") is not None and subprocess.run(
            ["strace", "-f", "-qq", "-o", os.devnull, "true"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        try:
            locale.setlocale(locale.LC_ALL, "de_DE.UTF-8")
            self.german = True
        except locale.Error:
            self.german = False
        locale.setlocale(locale.LC_ALL, "C")


# The "where" column, as docs/testing.md words it, and when it holds.
CONDITIONS = {
    "Linux": lambda b: b.linux,
    "Linux, without `mandoc`": lambda b: b.linux and not b.mandoc,
    "Linux, without `qemu-user`, or under the sanitizers":
        lambda b: b.linux and (not b.qemu or b.sanitizers),
    "Linux, without `man` and `mandoc`": lambda b: b.linux and not b.man and not b.mandoc,
    "Linux, without `strace`, where it cannot trace, or under the sanitizers":
        lambda b: b.linux and (not b.strace or b.sanitizers),
    "Linux, a build without the optimizer (`debug`, `asan`, `libcxx`, `coverage`, `linux-i686-asan`)":
        lambda b: b.linux and not b.optimized,
    "A build with its assertions compiled out (`default` and `linux-i686` and `windows-i686`)":
        lambda b: not b.asserting,
    "A processor without SSSE3": lambda b: not b.ssse3,
    "A processor without AVX2 or the BMI sets": lambda b: not b.avx2,
    "A processor without AVX or without XGETBV with ECX = 1 (`xgetbv1` in `/proc/cpuinfo`)":
        lambda b: not b.in_use_readable,
    "A build other than an optimized native one without sanitizers":
        lambda b: not b.exhaustive,
    "Windows build under wine": lambda b: b.windows,
    "Windows build under wine, without the host's `de_DE.UTF-8` locale":
        lambda b: b.windows and not b.german,
}


def table(doc):
    """[(where, [test, ...])] from the table whose head is
    "| where | skipped | why |". In a cell, a name without a group
    (`test_x`) is of the group of the full name before it."""
    rows, inside = [], False
    with open(doc, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if cells == ["where", "skipped", "why"]:
                inside = True
            elif inside and line.startswith("|"):
                if set(cells[0]) <= set("-: "):
                    continue
                names, group = [], None
                for name in re.findall(r"`([^`]+)`", cells[1]):
                    if "." in name:
                        group = name.rsplit(".", 1)[0]
                    elif group is None:
                        raise ValueError("%s: %r has no group" % (doc, name))
                    else:
                        name = group + "." + name
                    names.append(name)
                rows.append((cells[0], names))
            elif inside:
                break
    if not rows:
        raise ValueError("%s: no table of skipped tests" % doc)
    return rows


def results(build_dir):
    """({test}, {skipped test}) from the JUnit file of the last run."""
    root = ElementTree.parse(os.path.join(build_dir, "ctest-results.xml")).getroot()
    ran, skipped = set(), set()
    for case in root.iter("testcase"):
        ran.add(case.get("name"))
        if case.find("skipped") is not None:
            skipped.add(case.get("name"))
    return ran, skipped


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--doc", default=os.path.relpath(os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "docs", "testing.md")))
    args = ap.parse_args()
    build = Build(args.build)
    ran, skipped = results(args.build)
    problems, expected = [], set()
    rows = table(args.doc)
    # A processor row is checked only where the processor lacks the set:
    # every test of an implementation must be in its row on every host.
    listed = {}
    for where, names in rows:
        listed.setdefault(where, set()).update(names)
    for suffix, where in (("/ssse3", "A processor without SSSE3"),
                          ("/avx2", "A processor without AVX2 or the BMI sets")):
        for name in sorted(n for n in ran if n.endswith(suffix)):
            if name not in listed.get(where, set()):
                problems.append("%s: not in the table's row %r" % (name, where))
    for where, names in rows:
        if where not in CONDITIONS:
            problems.append("the table's row %r: no condition known for it" % where)
            continue
        platform = where.split(",", 1)[0]
        if not CONDITIONS[platform](build):
            continue
        for name in names:
            if name not in ran:
                problems.append("the table's row %r names %s, which is not a test here"
                                % (where, name))
        if CONDITIONS[where](build):
            expected.update(names)
    for name in sorted(skipped - expected):
        problems.append("%s was skipped, and the table does not say so here" % name)
    for name in sorted((expected & ran) - skipped):
        problems.append("%s ran, and the table says it is skipped here" % name)
    for p in problems:
        print(p)
    if problems:
        print("%s: the table of skipped tests in %s is stale" % (args.build, args.doc))
    else:
        print("%s: skipped as the table in %s says: %s"
              % (args.build, args.doc, " ".join(sorted(skipped))))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
