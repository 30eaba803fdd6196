#!/usr/bin/env python3
"""The shipped Linux binary hardened as Debian's flags (dpkg-buildflags)
harden a package's: stack canaries (-fstack-protector-strong: it calls
__stack_chk_fail), checked string and memory calls where the build is
optimized (_FORTIFY_SOURCE: some __*_chk function), a position-independent
executable, its relocations resolved at start-up and then read-only (relro,
bind now), a stack that does not execute, and no .comment section.

Usage: hardening_test.py PROGRAM --readelf PATH
       hardening_test.py PROGRAM --readelf PATH --fortify --config CONFIG
The second checks the checked calls alone, and exits 77 (skipped) unless
CONFIG is an optimized one (Release, RelWithDebInfo, MinSizeRel).
"""

import argparse
import re
import subprocess
import sys
import unittest

ARGS = None


def readelf(*options):
    return subprocess.run([ARGS.readelf, "-W", *options, ARGS.program], check=True,
                          capture_output=True, text=True).stdout


class Hardening(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.imports = set(re.findall(r"\bUND (\w+)", readelf("--dyn-syms")))

    def test_stack_protector(self):
        self.assertIn("__stack_chk_fail", self.imports)

    def test_position_independent(self):
        self.assertRegex(readelf("-h"), r"Type:\s+DYN\b")
        self.assertRegex(readelf("-d"), r"\(FLAGS_1\)\s.*\bPIE\b")

    def test_relocations_read_only_after_start_up(self):
        self.assertRegex(readelf("-l"), r"\bGNU_RELRO\b")
        self.assertRegex(readelf("-d"), r"\(FLAGS\)\s+.*\bBIND_NOW\b|\(FLAGS_1\)\s.*\bNOW\b")

    def test_stack_not_executable(self):
        stack = re.search(r"^\s*GNU_STACK\s.*$", readelf("-l"), re.M)
        self.assertIsNotNone(stack)
        self.assertNotRegex(stack.group(0), r"\bRWE\s")

    def test_no_comment_section(self):
        self.assertNotRegex(readelf("-S"), r"\s\.comment\s")


class Fortify(unittest.TestCase):
    def test_checked_calls(self):
        imports = set(re.findall(r"\bUND (\w+)", readelf("--dyn-syms")))
        checked = sorted(n for n in imports if re.fullmatch(r"__\w+_chk", n)
                         and n != "__stack_chk_fail")
        self.assertNotEqual(checked, [], "no checked call among %s" % sorted(imports))


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("program")
    ap.add_argument("--readelf", required=True)
    ap.add_argument("--fortify", action="store_true")
    ap.add_argument("--config", default="")
    ARGS = ap.parse_args()
    if ARGS.fortify and ARGS.config not in ("Release", "RelWithDebInfo", "MinSizeRel"):
        print("_FORTIFY_SOURCE needs the optimizer; a %s build has none" % (ARGS.config or "plain"))
        sys.exit(77)
    group = Fortify if ARGS.fortify else Hardening
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(group)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
