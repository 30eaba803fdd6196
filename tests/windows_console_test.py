#!/usr/bin/env python3
"""A test of the Windows build's unit tests that needs a console, run with
standard input at a pseudo-terminal, which wine makes the program's
console; its standard output and error are pipes.

Usage: windows_console_test.py --emulator CMD PROGRAM [ARGS...]
CMD is the command that runs a Windows program, its words joined by '|'.
Exits with the program's status; 77 (skipped) where no pseudo-terminal
can be opened.
"""

import argparse
import os
import subprocess
import sys


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--emulator", default="")
    ap.add_argument("command", nargs=argparse.REMAINDER)
    args = ap.parse_args()
    try:
        import pty
        master, slave = pty.openpty()
    except (ImportError, OSError) as e:
        print("no pseudo-terminal: %s" % e)
        return 77
    cmd = [w for w in args.emulator.split("|") if w] + args.command
    try:
        p = subprocess.run(cmd, stdin=slave, capture_output=True, timeout=120)
    finally:
        os.close(slave)
        os.close(master)
    sys.stdout.write(p.stdout.decode("utf-8", "replace"))
    sys.stdout.write(p.stderr.decode("utf-8", "replace"))
    return p.returncode


if __name__ == "__main__":
    sys.exit(main())
