#!/usr/bin/env python3
"""The program as a process: bytes in, exact bytes out, exit status, stderr.

Usage: process_test.py --list
       process_test.py NAME... --program PATH [--emulator CMD] [--windows]
--list prints the names of the tests (Class.test_name), one a line. With
--windows the program is the Windows build: its standard input is in text
mode (CR LF reads as LF, Ctrl-Z ends it) and every line it writes ends in
CR LF. The exit status is 0 when the tests passed, 1 when one failed, and
77 when every test named was skipped.
"""

import argparse
import os
import pty
import random
import re
import resource
import select
import signal
import subprocess
import sys
import termios
import time
import unittest

ARGS = None
WS = b" \t\n\v\f\r"
HEAD = b"abc\na  10   0\n"


def command():
    return ARGS.emulator + [ARGS.program]


def text_mode(data):
    """What the Windows build reads of data."""
    return data.split(b"\x1a", 1)[0].replace(b"\r\n", b"\n")


def quote(b):
    named = {0: "\\0", 9: "\\t", 10: "\\n", 11: "\\v", 12: "\\f", 13: "\\r",
             0x27: "\\'", 0x5C: "\\\\"}
    if b in named:
        return "'%s'" % named[b]
    if 0x20 <= b < 0x7F:
        return "'%c'" % b
    return "'\\x%02x'" % b


def model(data):
    """What the program must do with data: (stdout, status, stderr)."""
    if ARGS.windows:
        data = text_mode(data)
    out = [HEAD]
    c, i = 0x20, 0
    pos, n = 0, len(data)

    def echo():
        out.append(bytes([c]) + b"  " + str(i).encode() + b"\n")

    def where(p):
        """Line and column of the byte at p: lines end at LF, and a column
        counts bytes."""
        return 1 + data.count(b"\n", 0, p), p - data.rfind(b"\n", 0, p)

    def skip(p):
        while p < n and data[p] in WS:
            p += 1
        return p

    def malformed(at, what):
        echo()
        msg = "rececho: line %d, column %d: %s\n" % (where(at) + (what,))
        return b"".join(out), 1, msg.encode()

    while True:
        pos = skip(pos)
        if pos == n:
            echo()
            return b"".join(out), 0, b""
        at, c = pos, data[pos]
        pos = skip(pos + 1)
        if pos == n:
            return malformed(at, "input ended after %s, before its number" % quote(c))
        start = pos
        if data[pos] in b"+-":
            pos += 1
        digits = pos
        while pos < n and 0x30 <= data[pos] <= 0x39:
            pos += 1
        expected = "expected a number after %s, found " % quote(c)
        if pos == digits:
            i = 0
            if digits > start:
                return malformed(start, expected + quote(data[start]) + " with no digits after it")
            return malformed(pos, expected + quote(data[pos]))
        value = int(data[start:pos])
        if not -(2**31) <= value < 2**31:
            i = 2**31 - 1 if value > 0 else -(2**31)
            return malformed(start, "number after %s is out of range" % quote(c))
        i = value
        echo()


def on_screen(data):
    """Bytes as they come from the program's standard output."""
    return data.replace(b"\n", b"\r\n") if ARGS.windows else data


class Run:
    def __init__(self, status, stdout, stderr, maxrss=0):
        self.status, self.stdout, self.stderr, self.maxrss = status, stdout, stderr, maxrss


def call_program(data=b"", stdin=subprocess.PIPE, stdout=subprocess.PIPE, wrap=(), timeout=120, args=()):
    cmd = list(wrap) + command() + list(args)
    p = subprocess.Popen(cmd, stdin=stdin, stdout=stdout, stderr=subprocess.PIPE)
    try:
        o, e = p.communicate(data if stdin == subprocess.PIPE else None, timeout=timeout)
    except subprocess.TimeoutExpired:
        p.kill()
        p.communicate()
        raise AssertionError("no end within %d s" % timeout)
    return Run(p.returncode, o, e)


def run_measured(path):
    """Runs the program on the file at path, output thrown away; with the
    peak resident size the system accounted to it."""
    with open(path, "rb") as src, open(os.devnull, "wb") as sink:
        p = subprocess.Popen(command(), stdin=src, stdout=sink, stderr=subprocess.PIPE)
        err = p.stderr.read()
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
    return Run(p.returncode, b"", err, usage.ru_maxrss)


class Cases(unittest.TestCase):
    CASES = [
        # (name, input, stdout, status, stderr); stdout None: as the model says
        ("empty", b"", HEAD + b"   0\n", 0, b""),
        ("one record", b"b 5\n", HEAD + b"b  5\nb  5\n", 0, b""),
        ("records on a line", b"b 5 d 6\n", HEAD + b"b  5\nd  6\nd  6\n", 0, b""),
        ("record across lines", b"b\n5\n", HEAD + b"b  5\nb  5\n", 0, b""),
        ("digit as character", b"12 34", HEAD + b"1  2\n3  4\n3  4\n", 0, b""),
        ("sign as character", b"-7 +-3", HEAD + b"-  7\n+  -3\n+  -3\n", 0, b""),
        ("no line end at the end", b"a 1\nb 2", HEAD + b"a  1\nb  2\nb  2\n", 0, b""),
        ("crlf", b"a 1\r\nb 2\r\n", HEAD + b"a  1\nb  2\nb  2\n", 0, b""),
        ("bounds", b"a -2147483648 b 2147483647",
         HEAD + b"a  -2147483648\nb  2147483647\nb  2147483647\n", 0, b""),
        ("nul and 8-bit bytes", b"\x00 1\n\xff 2\n\xe9-3",
         HEAD + b"\x00  1\n\xff  2\n\xe9  -3\n\xe9  -3\n", 0, b""),
        ("letter for a number", b"x y", HEAD + b"x  0\n", 1,
         b"rececho: line 1, column 3: expected a number after 'x', found 'y'\n"),
        ("sign without digits", b"a 1\n\nb -?\n", HEAD + b"a  1\nb  0\n", 1,
         b"rececho: line 3, column 3: expected a number after 'b', found '-' with no digits after it\n"),
        ("sign at the end", b"b -\n", HEAD + b"b  0\n", 1,
         b"rececho: line 1, column 3: expected a number after 'b', found '-' with no digits after it\n"),
        ("line end for a number", b"a 1\nb\n\nc", HEAD + b"a  1\nb  0\n", 1,
         b"rececho: line 4, column 1: expected a number after 'b', found 'c'\n"),
        ("space for a number", b"a\t\x01", HEAD + b"a  0\n", 1,
         b"rececho: line 1, column 3: expected a number after 'a', found '\\x01'\n"),
        ("out of range", b"a 99999999999", HEAD + b"a  2147483647\n", 1,
         b"rececho: line 1, column 3: number after 'a' is out of range\n"),
        ("below range", b"z 1\nz -2147483649\n", HEAD + b"z  1\nz  -2147483648\n", 1,
         b"rececho: line 2, column 3: number after 'z' is out of range\n"),
        ("ends after the character", b"a 1\nb\n\n\n\n", HEAD + b"a  1\nb  1\n", 1,
         b"rececho: line 2, column 1: input ended after 'b', before its number\n"),
        ("quote as the character", b"' x", HEAD + b"'  0\n", 1,
         b"rececho: line 1, column 3: expected a number after '\\'', found 'x'\n"),
        # The column counts bytes from the line's start; only LF ends a line.
        ("column on a long line", b"a 1 " * 1000 + b"b x", HEAD + b"a  1\n" * 1000 + b"b  0\n", 1,
         b"rececho: line 1, column 4003: expected a number after 'b', found 'x'\n"),
        ("column after records on its line", b"a 1\nb 2  c\t+99999999999 d 4",
         HEAD + b"a  1\nb  2\nc  2147483647\n", 1,
         b"rececho: line 2, column 8: number after 'c' is out of range\n"),
        ("carriage return ends no line", b"a 1\rb 2\rc\r-\r", HEAD + b"a  1\nb  2\nc  0\n", 1,
         b"rececho: line 1, column 11: expected a number after 'c', found '-' with no digits after it\n"),
        ("column of the character at the end", b"a 1\n\n  \xe9 \n", HEAD + b"a  1\n\xe9  1\n", 1,
         b"rececho: line 3, column 3: input ended after '\\xe9', before its number\n"),
        ("digit then a letter", b"7x", HEAD + b"7  0\n", 1,
         b"rececho: line 1, column 2: expected a number after '7', found 'x'\n"),
    ]

    def check(self, data, stdout, status, stderr):
        r = call_program(data)
        self.assertEqual(r.stdout, on_screen(stdout))
        self.assertEqual(r.status, status)
        self.assertEqual(r.stderr, on_screen(stderr))

    def test_table(self):
        for name, data, stdout, status, stderr in self.CASES:
            with self.subTest(name):
                self.assertEqual(model(data), (stdout, status, stderr))  # the model agrees
                self.check(data, stdout, status, stderr)

    def test_many_records(self):
        rnd = random.Random(7)
        recs = []
        for _ in range(200000):
            c = rnd.choice(b"abcxyzABC0123456789+-.,;#")
            recs.append(bytes([c]) + rnd.choice([b" ", b"", b"\t", b"\n "]) +
                        str(rnd.randint(-(2**31), 2**31 - 1)).encode() +
                        rnd.choice([b"\n", b" ", b"\r\n"]))
        data = b"".join(recs)
        self.check(data, *model(data))

    def test_arguments_are_not_read(self):
        # Said once on standard error; the rest is as without them.
        note = b"rececho: arguments are not read; records come from standard input\n"
        for args, data in ((["--help"], b"b 5\n"), (["records.txt", "-"], b"a 1\nb 2 x y")):
            with self.subTest(args=args):
                out, status, err = model(data)
                r = call_program(data, args=args)
                self.assertEqual(r.stdout, on_screen(out))
                self.assertEqual((r.status, r.stderr), (status, on_screen(note + err)))

    def test_ctrl_z_ends_the_input(self):
        if not ARGS.windows:
            self.skipTest("text mode is the Windows build's")
        self.check(b"a 1\r\n\x1ab 2\r\n", HEAD + b"a  1\na  1\n", 0, b"")


class Faults(unittest.TestCase):
    # The Windows build's messages are the system's own words for the code
    # it reports (FormatMessage), as Windows gives them, then as wine does.
    WINDOWS_WORDS = {
        "disk full": [b"There is not enough space on the disk.", b"Disk full."],
        # Windows: the reader has gone; wine reports it as no reader at all.
        "pipe closed": [b"The pipe is being closed.", b"The pipe has been ended.",
                        b"Pipe not connected."],
        "bad handle": [b"The handle is invalid.", b"Invalid handle."],
        # wine fails the read of a closed descriptor as an invalid function.
        "closed input": [b"The handle is invalid.", b"Invalid function."],
    }

    def assert_system_error(self, stderr, prefix, host_message, windows=None):
        """One line: prefix and the system's message, which on the host is
        host_message, and on Windows one of WINDOWS_WORDS[windows] (any
        message when windows is None)."""
        if ARGS.windows and windows is None:
            self.assertRegex(stderr, b"^" + prefix + b"[^\r\n]+\r\n$")
        elif ARGS.windows:
            self.assertIn(stderr, [prefix + w + b"\r\n" for w in self.WINDOWS_WORDS[windows]])
        else:
            self.assertEqual(stderr, prefix + host_message + b"\n")

    def test_full_disk_at_the_first_line(self):
        with open("/dev/full", "wb") as full:
            r = call_program(b"a 1\n", stdout=full)
        self.assertEqual(r.status, 2)
        self.assert_system_error(r.stderr, b"rececho: write error: ", b"No space left on device",
                                 "disk full")

    def test_full_disk_stops_the_reading(self):
        # Endless input: only giving up at the failed write ends the program.
        with open("/dev/full", "wb") as full:
            r = call_program(wrap=["sh", "-c", 'yes "a 1" | exec "$@"', "sh"],
                    stdin=subprocess.DEVNULL, stdout=full, timeout=60)
        self.assertEqual(r.status, 2)
        self.assert_system_error(r.stderr, b"rececho: write error: ", b"No space left on device",
                                 "disk full")

    def test_write_fails_in_the_middle(self):
        # A file size limit makes the disk full after 1 MB of output. Under
        # wine the system takes part of a write and names no error, as for a
        # disk that fills up.
        import tempfile
        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))
        data = b"a 123456\n" * 500000
        with tempfile.TemporaryFile() as f:
            p = subprocess.run(command(), input=data, stdout=f, stderr=subprocess.PIPE,
                               preexec_fn=limit, timeout=120)
            size = f.seek(0, os.SEEK_END)
            f.seek(0)
            want = on_screen(HEAD + b"a  123456\n" * 1000)
            head = f.read(len(want))
        self.assertEqual(p.returncode, 2)
        self.assert_system_error(p.stderr, b"rececho: write error: ", b"File too large",
                                 "disk full")
        self.assertEqual(size, 1 << 20)
        self.assertEqual(head, want)

    def test_closed_standard_output(self):
        r = call_program(b"a 1\n", wrap=["sh", "-c", 'exec "$@" >&-', "sh"], stdout=None)
        self.assertEqual(r.status, 2)
        self.assert_system_error(r.stderr, b"rececho: write error: ", b"Bad file descriptor",
                                 "bad handle")

    def test_closed_standard_input(self):
        r = call_program(wrap=["sh", "-c", 'exec "$@" <&-', "sh"], stdin=None)
        self.assertEqual(r.status, 2)
        self.assertEqual(r.stdout, on_screen(HEAD + b"   0\n"))
        self.assert_system_error(r.stderr, b"rececho: read error: ", b"Bad file descriptor",
                                 "closed input")

    def test_broken_pipe(self):
        # On the host a broken pipe ends the program by its signal; Windows
        # has none, and the write fails.
        p = subprocess.Popen(command(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        p.stdout.close()
        try:
            p.stdin.write(b"a 1\n" * (1 << 20))
        except BrokenPipeError:
            pass
        p.stdin.close()
        err = p.stderr.read()
        p.wait(timeout=60)
        if ARGS.windows:
            self.assertEqual(p.returncode, 2)
            self.assert_system_error(err, b"rececho: write error: ", b"", "pipe closed")
        else:
            self.assertEqual(p.returncode, -signal.SIGPIPE)

    def test_reader_quits_early(self):
        # As "rececho < file | more", quit after the first screen: the echo
        # of endless input stops with a write error, there being no signal.
        if not ARGS.windows:
            self.skipTest("on the host a broken pipe is a signal (test_broken_pipe)")
        p = subprocess.Popen(["sh", "-c", 'yes "a 1" | exec "$@"', "sh"] + command(),
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        Reader(p.stdout.fileno()).expect(on_screen(HEAD + b"a  1\n" * 24))
        p.stdout.close()
        err = p.stderr.read()
        self.assertEqual(p.wait(timeout=60), 2)
        self.assert_system_error(err, b"rececho: write error: ", b"", "pipe closed")

    def test_random_bytes(self):
        # Random bytes, weighted towards what a record is made of: the first
        # malformed record stops the program, so each seed tests little of
        # the loop but much of the diagnostics.
        for seed in (1, 2, 3):
            with self.subTest(seed=seed):
                rnd = random.Random(seed)
                alphabet = b"0123456789" * 6 + b"  \t\n\r+-" * 4 + bytes(range(256))
                data = bytes(rnd.choice(alphabet) for _ in range(1 << 16))
                r = call_program(data)
                out, status, err = model(data)
                self.assertEqual(r.stdout, on_screen(out))
                self.assertEqual((r.status, r.stderr), (status, on_screen(err)))

    def test_random_records_damaged_late(self):
        # Thousands of random well-formed records, then one damage near the
        # end: every echo and the diagnostic are checked against the model.
        damages = [b"x", b"-", b"+ ", b"99999999999", b"-2147483649", b"\x00\x7f", b"b",
                   b"\n\n-\n", b"'"]
        for seed in range(len(damages)):
            with self.subTest(seed=seed):
                rnd = random.Random(100 + seed)
                recs = []
                for _ in range(rnd.randint(3000, 6000)):
                    c = rnd.choice([b for b in range(256) if b not in WS + b"\x1a"])  # Ctrl-Z ends it on Windows
                    n = rnd.choice([rnd.randint(-(2**31), 2**31 - 1), rnd.randint(-999, 999)])
                    recs.append(bytes([c]) + rnd.choice([b"", b" ", b"\t", b"\n", b"\r\n", b" \v\f"]) +
                                str(n).encode() + rnd.choice([b" ", b"\n", b"\r\n", b"\t\t"]))
                at = len(recs) - rnd.randint(1, 20)
                recs.insert(at, b"q " + damages[seed])
                data = b"".join(recs)
                out, status, err = model(data)
                self.assertGreater(out.count(b"\n"), 3000)
                r = call_program(data)
                self.assertEqual(r.stdout, on_screen(out))
                self.assertEqual((r.status, r.stderr), (status, on_screen(err)))

    def test_long_inputs_keep_memory_flat(self):
        import tempfile
        with tempfile.TemporaryDirectory() as d:
            small, space, digits = (os.path.join(d, n) for n in ("small", "space", "digits"))
            with open(small, "wb") as f:
                f.write(b"a 1\n")
            with open(space, "wb") as f:
                chunk = (b" \t\n" * 350000)[: 1 << 20]
                for _ in range(100):
                    f.write(chunk)
                f.write(b"a 1\n")
            with open(digits, "wb") as f:
                f.write(b"a " + b"7" * (10 << 20) + b"\n")
            base = run_measured(small)
            self.assertEqual(base.status, 0)
            r = run_measured(space)
            self.assertEqual((r.status, r.stderr), (0, b""))
            self.assertLess(r.maxrss, base.maxrss + 4096)  # kilobytes
            r = run_measured(digits)
            self.assertEqual((r.status, r.stderr),
                             (1, on_screen(b"rececho: line 1, column 3: number after 'a' is out of range\n")))
            self.assertLess(r.maxrss, base.maxrss + 4096)


class Regime(unittest.TestCase):
    """The program as it runs on large redirected input: regular files,
    where every read and write is as large as the buffers allow."""

    @staticmethod
    def records(count, seed):
        """count well-formed records and the echo lines they give."""
        rnd = random.Random(seed)
        chars = [b for b in range(256) if b not in WS + b"\x1a"]  # Ctrl-Z ends it on Windows
        data, echoes = [], []
        for k in range(count):
            c = rnd.choice(chars)
            n = rnd.choice([rnd.randint(-(2**31), 2**31 - 1), rnd.randint(-999, 999),
                            -(2**31), 2**31 - 1, 0])
            number = str(n).encode()
            if n >= 0 and k % 7 == 0:
                number = b"+" + b"0" * (k % 13) + number  # a sign and leading zeros
            data.append(bytes([c]) + rnd.choice([b"", b" ", b"\t", b"\n", b"\r\n", b" \v\f"]) +
                        number + rnd.choice([b" ", b"\n", b"\r\n", b"\t\t", b"\n\n\n"]))
            echoes.append(bytes([c]) + b"  " + str(n).encode() + b"\n")
        return b"".join(data), echoes

    def run_files(self, data, preexec_fn=None):
        """Runs the program from a file holding data into a file; the
        status, what it wrote and its standard error."""
        import tempfile
        with tempfile.TemporaryFile() as src, tempfile.TemporaryFile() as dst:
            src.write(data)
            src.seek(0)
            p = subprocess.run(command(), stdin=src, stdout=dst, stderr=subprocess.PIPE,
                               preexec_fn=preexec_fn, timeout=300)
            dst.seek(0)
            return Run(p.returncode, dst.read(), p.stderr)

    def test_several_mebibytes_from_a_file(self):
        # Both buffers fill and refill many times, records across every
        # refill; the output is checked byte for byte.
        data, echoes = self.records(400000, 11)
        self.assertGreater(len(data), 4 << 20)
        r = self.run_files(data)
        self.assertEqual((r.status, r.stderr), (0, b""))
        want = HEAD + b"".join(echoes) + echoes[-1]
        self.assertEqual(len(r.stdout), len(on_screen(want)))
        self.assertTrue(r.stdout == on_screen(want), "output differs")

    def test_the_last_write_failing(self):
        # Only the final flush writes the echo of the read that found the
        # end: when it fails, so does the program. (The limit is large, so
        # that a coverage build still writes its counts at exit.)
        if ARGS.windows:
            self.skipTest("a file size limit is the host's")
        records = 250000
        written = len(HEAD) + records * len(b"b  5\n")

        def limit():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (written, written))

        r = self.run_files(b"b 5\n" * records, preexec_fn=limit)
        self.assertEqual(len(r.stdout), written)
        self.assertTrue(r.stdout.endswith(b"b  5\n"))
        self.assertEqual((r.status, r.stderr), (2, b"rececho: write error: File too large\n"))

    def test_writes_in_large_blocks(self):
        # A write for each record (a flush per line, or standard input left
        # tied to standard output) would show as thousands of calls. From a
        # file into a file the writes follow the 128 KiB reads: none larger
        # than the buffer, at most three after each read, since a record's
        # text is at most 2.5 times its bytes ("a1" gives "a  1\n"), as the
        # last part of the input has it.
        import shutil
        import tempfile
        strace = shutil.which("strace")
        if ARGS.windows or strace is None:
            self.skipTest("needs strace on the host")
        data, echoes = self.records(200000, 12)
        dense = b"a1" * 300000
        with tempfile.TemporaryDirectory() as d:
            path, log = os.path.join(d, "in"), os.path.join(d, "log")
            with open(path, "wb") as f:
                f.write(data + dense)
            with open(path, "rb") as src, tempfile.TemporaryFile() as sink:
                p = subprocess.run([strace, "-f", "-qq", "-s", "0", "-e", "trace=read,write",
                                    "-e", "signal=none", "-o", log] + command(),
                                   stdin=src, stdout=sink, stderr=subprocess.PIPE, timeout=300)
            if p.returncode != 0 and b"ptrace" in p.stderr:
                self.skipTest("strace cannot trace here")
            self.assertEqual(p.returncode, 0, p.stderr)
            calls = []  # ("read" or "write", bytes) on standard input and output
            for line in open(log):
                m = re.search(r"\b(read|write)\(([01]), .*\)\s+= (\d+)$", line)
                if m and (m.group(1), m.group(2)) in (("read", "0"), ("write", "1")):
                    calls.append((m.group(1), int(m.group(3))))
        out = len(HEAD) + sum(map(len, echoes)) + len(dense) // 2 * len(b"a  1\n")
        writes = [n for call, n in calls if call == "write"]
        self.assertLessEqual(len(writes), 2 * (out // (128 << 10)) + 8, len(writes))
        self.assertEqual(sum(writes), out + len(b"a  1\n"))
        self.assertLessEqual(max(writes), 128 << 10)
        after_each_read, run = [], 0
        for call, n in reversed(calls):
            if call == "write":
                run += 1
            else:
                after_each_read.append(run)
                run = 0
        self.assertLessEqual(max(after_each_read), 3, after_each_read)
        self.assertIn(3, after_each_read)  # the dense records reach the bound

    def test_each_diagnostic_in_one_write(self):
        # Jobs that share standard error must not interleave within a line:
        # each line goes out in a single write call, seen under strace.
        import shutil
        import tempfile
        strace = shutil.which("strace")
        if ARGS.windows or strace is None:
            self.skipTest("needs strace on the host")
        note = b"rececho: arguments are not read; records come from standard input\n"
        cases = [
            # (name, shell redirections, arguments, input, the lines)
            ("malformed", "", [], b"a 1\nb -\n",
             [b"rececho: line 2, column 3: expected a number after 'b', found '-' with no "
              b"digits after it\n"]),
            ("arguments, then malformed", "", ["x"], b"a 1 b",
             [note, b"rececho: line 1, column 5: input ended after 'b', before its number\n"]),
            ("read error", "<&-", [], b"", [b"rececho: read error: Bad file descriptor\n"]),
            ("write error", ">/dev/full", [], b"a 1\n",
             [b"rececho: write error: No space left on device\n"]),
        ]
        for name, redirect, args, data, lines in cases:
            with tempfile.TemporaryDirectory() as d:
                log = os.path.join(d, "log")
                wrap = ["sh", "-c", 'exec "$@" %s' % redirect, "sh", strace, "-qq", "-xx",
                        "-s", "4096", "-e", "trace=write", "-e", "signal=none", "-o", log]
                r = call_program(data, wrap=wrap, args=args)
                if b"ptrace" in r.stderr:  # outside the subtest: the whole test is skipped
                    self.skipTest("strace cannot trace here")
                writes = []
                for line in open(log):
                    m = re.match(r'write\(2, "((?:\\x[0-9a-f]{2})*)"', line)
                    if m:
                        writes.append(bytes.fromhex(m.group(1).replace("\\x", "")))
            with self.subTest(name):
                self.assertEqual(r.stderr, b"".join(lines))
                self.assertEqual(writes, lines)

    def test_non_blocking_input(self):
        # Whoever started us may have left standard input non-blocking: an
        # empty pipe is then waited on, not taken for an error.
        if ARGS.windows:
            self.skipTest("non-blocking descriptors are the host's")
        r, w = os.pipe()
        os.set_blocking(r, False)
        p = subprocess.Popen(command(), stdin=r, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(r)
        # The first two lines are written just before the first read, so
        # once they are here that read finds the pipe empty.
        out = Reader(p.stdout.fileno())
        out.expect(HEAD)
        time.sleep(0.1)
        os.write(w, b"b 5\n")
        out.expect(b"b  5\n")
        os.write(w, b"c 6\n")
        os.close(w)
        rest, err = p.communicate(timeout=60)
        self.assertEqual((p.returncode, err), (0, b""))
        self.assertEqual(out.seen + rest, b"c  6\nc  6\n")

    def test_non_blocking_output_drained_late(self):
        # Standard output may be a non-blocking pipe, too: once it is full
        # the program must wait until it can write, neither failing nor
        # spinning, while the reader comes late.
        if ARGS.windows:
            self.skipTest("non-blocking descriptors are the host's")
        import tempfile
        records = 100000  # far more output than a pipe holds
        late = 1.5  # seconds before the reader starts
        r, w = os.pipe()
        os.set_blocking(w, False)
        with tempfile.TemporaryFile() as src:
            src.write(b"a 1\n" * records)
            src.seek(0)
            p = subprocess.Popen(command(), stdin=src, stdout=w, stderr=subprocess.PIPE)
        os.close(w)
        try:
            time.sleep(late)
            seen = []
            deadline = time.monotonic() + 30
            while True:
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([r], [], [], left)[0]:
                    raise AssertionError("output stopped after %d bytes" % sum(map(len, seen)))
                chunk = os.read(r, 1 << 16)
                if not chunk:
                    break
                seen.append(chunk)
        except AssertionError:
            p.kill()
            raise
        finally:
            os.close(r)
        err = p.stderr.read()
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        self.assertEqual((p.returncode, err), (0, b""))
        self.assertTrue(b"".join(seen) == HEAD + b"a  1\n" * (records + 1), "output differs")
        # Waiting, the program takes no processor time: spinning through
        # the late start would take about as much as the wait lasted.
        self.assertLess(usage.ru_utime + usage.ru_stime, late / 2)


class Reader:
    """Reads a process's output with a deadline, as a person waits for it."""

    def __init__(self, fd):
        self.fd, self.seen = fd, b""

    def expect(self, want, timeout=10):
        deadline = time.monotonic() + timeout
        while want not in self.seen:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.fd], [], [], left)[0]:
                raise AssertionError("waited for %r, saw %r" % (want, self.seen))
            try:
                chunk = os.read(self.fd, 4096)
            except OSError:  # a pty reports its end as an error
                chunk = b""
            if not chunk:
                raise AssertionError("output ended; waited for %r, saw %r" % (want, self.seen))
            self.seen += chunk
        self.seen = self.seen[self.seen.index(want) + len(want):]

    def nothing_more(self, wait=0.3):
        if select.select([self.fd], [], [], wait)[0]:
            extra = os.read(self.fd, 4096)
            if extra:
                raise AssertionError("unexpected output %r" % extra)


class Interactive(unittest.TestCase):
    def session(self, send, out, eol):
        out.expect(b"abc" + eol + b"a  10   0" + eol)
        out.nothing_more()
        send(b"b 5\n")
        out.expect(b"b  5" + eol)
        send(b"a 1 c\n")
        out.expect(b"a  1" + eol)
        out.nothing_more()  # c still waits for its number
        send(b"7\n")
        out.expect(b"c  7" + eol)

    def test_through_pipes(self):
        p = subprocess.Popen(command(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        out = Reader(p.stdout.fileno())

        def send(b):
            p.stdin.write(b)
            p.stdin.flush()

        eol = b"\r\n" if ARGS.windows else b"\n"
        self.session(send, out, eol)
        p.stdin.close()
        out.expect(b"c  7" + eol)
        self.assertEqual(p.wait(timeout=10), 0)

    def test_at_a_terminal(self):
        if ARGS.windows:
            self.skipTest("a pseudo-terminal is the host's")
        master, slave = pty.openpty()
        attrs = termios.tcgetattr(slave)
        attrs[3] &= ~termios.ECHO  # what is typed is not what is checked
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        p = subprocess.Popen(command(), stdin=slave, stdout=slave, stderr=slave,
                             start_new_session=True)
        os.close(slave)
        out = Reader(master)
        self.session(lambda b: os.write(master, b), out, b"\r\n")
        os.write(master, b"\x04")  # Ctrl-D at the start of a line ends the input
        out.expect(b"c  7\r\n")
        self.assertEqual(p.wait(timeout=10), 0)
        os.close(master)


GROUPS = (Cases, Faults, Regime, Interactive)


def names():
    loader = unittest.defaultTestLoader
    return ["%s.%s" % (g.__name__, n) for g in GROUPS for n in loader.getTestCaseNames(g)]


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("names", nargs="*")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--program")
    ap.add_argument("--emulator", default="")
    ap.add_argument("--windows", action="store_true")
    ap.add_argument("-v", action="store_true")
    ARGS = ap.parse_args()
    if ARGS.list:
        print("\n".join(names()))
        return
    if not ARGS.program or not ARGS.names:
        ap.error("names and --program are needed")
    ARGS.emulator = [a for a in ARGS.emulator.split("|") if a]
    suite = unittest.defaultTestLoader.loadTestsFromNames(ARGS.names, sys.modules[__name__])
    result = unittest.TextTestRunner(verbosity=2 if ARGS.v else 1).run(suite)
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if result.testsRun == len(result.skipped) else 0)


if __name__ == "__main__":
    main()
