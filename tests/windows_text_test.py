#!/usr/bin/env python3
"""The Windows build's own text mode on redirected standard input and
output, held against the C runtime's (the same program built to keep it):
the same standard output, standard error, exit status and order of the two,
from a file and from a pipe, on CR LF, lone CR and CR CR LF at and around
every read boundary, Ctrl-Z at and around them and inside a number,
malformed records on CR LF lines, and random files. And its writes, seen
by wine's trace of the system calls: with output to a file or a pipe, at
least 90% of the bytes go out in writes of 32 KiB or more.

Usage: windows_text_test.py --list
       windows_text_test.py [NAME...] --program EXE --reference EXE --emulator CMD
--list prints the names of the tests (Class.test_name), one a line; without
names, all of them run. CMD is the command that runs a Windows program, its
words joined by '|'.
"""

import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
READ = 128 << 10  # what one read of redirected input asks for
HEAD = b"abc\r\na  10   0\r\n"


def run(program, data, source, cuts=(), env=None):
    """program on data: (stdout, status, stderr). source: "file" (standard
    output and error into one file too, so that their order shows), "pipe"
    (each a pipe of its own), or "cut pipe" (a pipe written in pieces at
    cuts, a pause after each, so that its reads end there)."""
    cmd = ARGS.emulator + [program]
    with tempfile.TemporaryFile() as src, tempfile.TemporaryFile() as dst:
        if source == "file":
            src.write(data)
            src.seek(0)
            p = subprocess.run(cmd, stdin=src, stdout=dst, stderr=dst, env=env, timeout=300)
            dst.seek(0)
            return dst.read(), p.returncode, b""
        if source == "pipe":
            p = subprocess.run(cmd, input=data, capture_output=True, env=env, timeout=300)
            return p.stdout, p.returncode, p.stderr
        p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=dst, stderr=src, env=env)
        at = 0
        for cut in list(cuts) + [len(data)]:
            try:
                p.stdin.write(data[at:cut])
                p.stdin.flush()
            except BrokenPipeError:
                break
            at = cut
            time.sleep(0.15)
        try:
            p.stdin.close()
        except BrokenPipeError:
            pass
        status = p.wait(timeout=300)
        dst.seek(0)
        src.seek(0)
        return dst.read(), status, src.read()


def filler(size):
    """size bytes of well-formed records on CR LF lines, padded with
    spaces."""
    line = b"a 1\r\n"
    return line * (size // len(line)) + b" " * (size % len(line))


TAIL = b"b\r\n\r\n-\r\n"  # a sign with no digits: the diagnostic tells the line and column
PATTERNS = [b"\r\n", b"\r", b"\r\r\n", b"\r\r", b"\n\r\n", b"\r\n\r", b"\x1a", b"\r\x1a",
            b"\r\n\x1a", b"\x1a\r\n"]
MALFORMED = [
    b"a 1\r\nb -?\r\n", b"a 1\r\nb\r\n\r\nc", b"z 1\r\nz -2147483649\r\n",
    b"a 1\r\nb\r\n\r\n\r\n", b"a 1\r\n\r\n  \xe9 \r\n", b"x y\r\n", b"a 1\rb 2\rc\r-\r",
    b"a 1\r\r\nb x\r\n", b"\xef\xbb\xbfb 5\r\n", b"\xff\xfeb\x00 \x005\x00\r\x00\n\x00",
]


def boundary_cases():
    """(name, data): each pattern with its byte at fault after it, placed
    so that the pattern starts up to 3 bytes before a read boundary and up
    to 3 after it, at the first and the second boundary; and a Ctrl-Z in
    a number, likewise."""
    cases = []
    for k in (1, 2):
        for d in range(-3, 4):
            for pattern in PATTERNS:
                cases.append(("%r at %d%+d" % (pattern, k, d),
                              filler(k * READ + d) + pattern + TAIL))
            number = b"b 12\x1a34\r\n"  # its Ctrl-Z at the boundary + d
            cases.append(("Ctrl-Z in a number at %d%+d" % (k, d),
                          filler(k * READ + d - 4) + number + TAIL))
    return cases


def random_cases():
    """Random records, their separators rich in CR, some damaged late, one
    in four with a Ctrl-Z, each over 300 KB (so across reads)."""
    cases = []
    seps = [b" ", b"\r\n", b"\r", b"\r\r\n", b"\n", b"\t", b"\r\n\r\n", b"\n\r"]
    for seed in range(8):
        rnd = random.Random(seed)
        chars = [b for b in range(256) if b not in b" \t\n\v\f\r\x1a"]
        recs, size = [], 0
        while size < 300000:
            recs.append(bytes([rnd.choice(chars)]) + rnd.choice(seps[:5])
                        + str(rnd.randint(-99999, 99999)).encode() + rnd.choice(seps))
            size += len(recs[-1])
        if seed % 2:
            recs.insert(len(recs) - rnd.randint(1, 50), b"q\r\n" + rnd.choice([b"x", b"-\r\n", b"\r\n"]))
        if seed % 4 == 3:
            recs.insert(rnd.randrange(len(recs)), b"\x1a")
        cases.append(("random %d" % seed, b"".join(recs)))
    return cases


class SameAsTheRuntime(unittest.TestCase):
    def compare(self, cases, source):
        """cases: (name, data) or, for a cut pipe, (name, data, cuts)."""
        def both(case):
            name, data, cuts = (case + ((),))[:3]
            return name, [run(p, data, source, cuts) for p in (ARGS.program, ARGS.reference)]

        differences = []
        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            for name, (own, crt) in pool.map(both, cases):
                if own != crt:
                    differences.append(name)
                    if len(differences) <= 3:
                        print("%s from a %s: %r\nthe runtime's: %r" % (name, source, own[1:] + (own[0][-80:],),
                                                                     crt[1:] + (crt[0][-80:],)))
                self.assertTrue(crt[0].startswith(HEAD), name)  # both ran
        self.assertEqual(differences, [], "differences from the runtime's text mode")

    def test_read_boundaries_from_a_file(self):
        self.compare(boundary_cases(), "file")

    def test_read_boundaries_from_a_pipe(self):
        # The pipe's reads end where its pieces do: at the pattern's start,
        # inside it and after it.
        cases = []
        for pattern in PATTERNS + [b"12\x1a34"]:
            head = b"a 1\r\nb "
            for cut in range(len(pattern) + 1):
                cases.append(("%r cut at %d" % (pattern, cut), head + pattern + TAIL,
                              (len(head) + cut,)))
        self.compare(cases, "cut pipe")

    def test_malformed_records_on_crlf_lines(self):
        for source in ("file", "pipe"):
            with self.subTest(source):
                self.compare([(repr(m), m) for m in MALFORMED], source)

    def test_random_files(self):
        for source in ("file", "pipe"):
            with self.subTest(source):
                self.compare(random_cases(), source)


def writes(program, data, to_pipe):
    """The sizes of the program's writes to standard output, from wine's
    trace of the system calls, and the bytes it wrote."""
    cmd = [("WINEDEBUG=trace+file" if w.startswith("WINEDEBUG=") else w)
           for w in ARGS.emulator] + [program]
    with tempfile.TemporaryFile() as src, tempfile.TemporaryFile() as log, \
            tempfile.TemporaryFile() as dst:
        src.write(data)
        src.seek(0)
        p = subprocess.Popen(cmd, stdin=src, stdout=subprocess.PIPE if to_pipe else dst,
                             stderr=log)
        out = p.stdout.read() if to_pipe else None
        if p.wait(timeout=300) != 0:
            raise AssertionError("the program failed")
        if out is None:
            dst.seek(0)
            out = dst.read()
        log.seek(0)
        trace = log.read().decode("latin-1")
    # "NtWriteFile (handle,event,apc,user,status,buffer,length,offset,key)",
    # then "NtWriteFile = SUCCESS (written)".
    calls = re.findall(r"NtWriteFile \((0x[0-9a-f]+),(?:[^,]*,){5}(0x[0-9a-f]+),", trace)
    if not calls:
        raise AssertionError("no writes in wine's trace")
    stdout = calls[0][0]  # the first line's write is standard output's
    return [int(n, 16) for h, n in calls if h == stdout], out


class Writes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        rnd = random.Random(5)
        cls.data = b"".join(b"%c %d\r\n" % (rnd.choice(b"abcxyz"), rnd.randint(-99999, 99999))
                            for _ in range(200000))

    def check(self, to_pipe):
        sizes, out = writes(ARGS.program, self.data, to_pipe)
        self.assertEqual(sum(sizes), len(out))  # the trace saw every byte
        large = sum(n for n in sizes if n >= 32 << 10)
        print("to a %s: %d writes, %.1f%% of %d bytes in writes of 32 KiB or more, "
              "the largest %d" % ("pipe" if to_pipe else "file", len(sizes),
                                  100 * large / len(out), len(out), max(sizes)))
        self.assertGreaterEqual(large, 0.9 * len(out))

    def test_to_a_file_in_large_writes(self):
        self.check(False)

    def test_to_a_pipe_in_large_writes(self):
        self.check(True)

    def test_the_runtimes_text_mode_writes_small_pieces(self):
        # The measure sees what the program changed.
        sizes, out = writes(ARGS.reference, self.data, False)
        self.assertEqual(sum(sizes), len(out))
        self.assertLess(max(sizes), 32 << 10)


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("names", nargs="*")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--program")
    ap.add_argument("--reference")
    ap.add_argument("--emulator", default="")
    ARGS = ap.parse_args()
    loader = unittest.defaultTestLoader
    if ARGS.list:
        print("\n".join("%s.%s" % (g.__name__, n) for g in (SameAsTheRuntime, Writes)
                        for n in loader.getTestCaseNames(g)))
        return
    if not ARGS.program or not ARGS.reference:
        ap.error("--program and --reference are needed")
    ARGS.emulator = [a for a in ARGS.emulator.split("|") if a]
    if ARGS.names:
        suite = loader.loadTestsFromNames(ARGS.names, sys.modules[__name__])
    else:
        suite = unittest.TestSuite(loader.loadTestsFromTestCase(g)
                                   for g in (SameAsTheRuntime, Writes))
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
