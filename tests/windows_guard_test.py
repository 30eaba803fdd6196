#!/usr/bin/env python3
"""The Windows build's stack protector at run time, in a program built
with the shipped exe's guard (tests/stack_guard_program.cpp): the guard is
seeded before main, differently each run; a function that overruns its
array is stopped on its way out, with the report on standard error and the
status of a stack buffer overrun, and one that stays inside returns.

Usage: windows_guard_test.py --program EXE --emulator CMD
CMD is the command that runs a Windows program, its words joined by '|'.
"""

import argparse
import subprocess
import sys
import unittest

ARGS = None
START = 0xBB40E64E  # the guard before its seed (src/stack_guard_windows.cpp)
OVERRUN = 0xC0000409  # STATUS_STACK_BUFFER_OVERRUN


def run(*args):
    return subprocess.run(ARGS.emulator.split("|") + [ARGS.program, *args],
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=120)


class Guard(unittest.TestCase):
    def test_seeded_before_main_and_anew_each_run(self):
        guards = []
        for _ in range(3):
            r = run("guard")
            self.assertEqual(r.returncode, 0, r.stderr)
            guards.append(int(r.stdout, 16))
        for g in guards:
            self.assertNotIn(g, (0, START))
        self.assertEqual(len(set(guards)), 3, [hex(g) for g in guards])

    def test_an_overrun_stops_the_program(self):
        for n, status, out, err in [
                (8, 0, b"returned\r\n", b""),
                (64, OVERRUN, b"", b"rececho: *** stack smashing detected ***\r\n")]:
            with self.subTest(bytes=n):
                r = run("overrun", str(n))
                # wine hands on the low byte of a Windows status.
                self.assertIn(r.returncode, (status, status & 0xFF))
                self.assertEqual((r.stdout, r.stderr), (out, err))


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--emulator", required=True)
    ARGS = ap.parse_args()
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(Guard)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
