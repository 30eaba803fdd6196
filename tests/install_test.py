#!/usr/bin/env python3
"""What a plain "cmake --install" puts under its prefix: the program, its
manual page and its documents, and nothing that belongs to the Debian
package alone (lintian's overrides) or to the sources (README.md and
docs/, which speak of the build; the manual page is the user's).

Usage: install_test.py BUILD_DIR --cmake PATH
"""

import argparse
import os
import subprocess
import sys
import tempfile

WANT = {
    "bin/rececho",
    "share/man/man1/rececho.1.gz",
    "share/doc/rececho/changelog.gz",
    "share/doc/rececho/copyright",
}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--cmake", required=True)
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as prefix:
        subprocess.run([args.cmake, "--install", args.build, "--prefix", prefix],
                       check=True, stdout=subprocess.DEVNULL)
        got = {os.path.relpath(os.path.join(d, f), prefix)
               for d, _, files in os.walk(prefix) for f in files}
    for path in sorted(got - WANT):
        print("installed, and should not be:", path)
    for path in sorted(WANT - got):
        print("not installed:", path)
    sys.exit(0 if got == WANT else 1)


if __name__ == "__main__":
    main()
