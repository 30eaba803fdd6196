#!/usr/bin/env python3
"""README's examples as the program runs them: in each ```console block,
every "$ command" line is run with the program first on PATH, and what it
writes (standard error and output together, as a terminal shows them)
must be the lines shown after it.

Usage: readme_test.py README.md --program PATH
"""

import argparse
import os
import subprocess
import sys


def examples(path):
    """[(command, [line, ...])] from the console blocks."""
    found, inside, current = [], False, None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("```"):
                inside, current = line == "```console", None
            elif inside and line.startswith("$ "):
                current = (line[2:], [])
                found.append(current)
            elif inside and current is not None:
                current[1].append(line)
    return found


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("readme")
    ap.add_argument("--program", required=True)
    args = ap.parse_args()
    folder = os.path.dirname(os.path.abspath(args.program))
    env = dict(os.environ, PATH=folder + os.pathsep + os.environ.get("PATH", ""))
    shown = examples(args.readme)
    failures = [] if shown else ["no examples found"]
    for cmd, want in shown:
        p = subprocess.run(["sh", "-c", cmd + " 2>&1"], env=env, stdout=subprocess.PIPE,
                           timeout=60)
        got = p.stdout.decode("utf-8", errors="replace").splitlines()
        if got != want:
            failures.append("%s shows %r, the program %r" % (cmd, want, got))
    for f in failures:
        print(f)
    print("%d examples" % len(shown))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
