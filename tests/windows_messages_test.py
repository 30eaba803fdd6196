#!/usr/bin/env python3
"""The code page of the Windows build's messages, under wine on a German
system: the system's words for a failure come out in the console's output
code page whenever the program has a console, standard error redirected or
not, and in the OEM code page (850) when it has none; never in the ANSI code
page (1252), which a console would show wrong.

Usage: windows_messages_test.py --program EXE --emulator CMD
CMD is the command that runs a Windows program, its words joined by '|'.
Exits 77 (skipped) when the host lacks the de_DE.UTF-8 locale, from which
wine takes the system's language.
"""

import argparse
import locale
import os
import pty
import re
import select
import subprocess
import sys
import time
import unittest

ARGS = None
LOCALE = "de_DE.UTF-8"
OEM = "cp850"  # a German system's OEM code page; its ANSI one is cp1252


def wine(args, console, stderr, cwd=None):
    """Runs args under wine with the German locale, input b"a 1" and then
    its end, standard output a full disk. With console, standard input (and
    standard error, when stderr is None) is a terminal, of which wine makes
    the program's console. Returns (status, standard error's bytes, what the
    terminal showed)."""
    env = dict(os.environ, LC_ALL=LOCALE)
    master = slave = None
    if console:
        master, slave = pty.openpty()
    with open("/dev/full", "wb") as full:
        p = subprocess.Popen(ARGS.emulator + args, cwd=cwd, env=env,
                             stdin=slave if console else subprocess.PIPE, stdout=full,
                             stderr=slave if console and stderr is None else subprocess.PIPE,
                             start_new_session=True)
    shown = b""
    if console:
        os.close(slave)
        os.write(master, b"a 1\n\x1a\r\n")  # Ctrl-Z, Enter: the console's end of input
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if select.select([master], [], [], 0.2)[0]:
                try:
                    chunk = os.read(master, 4096)
                except OSError:  # a pty reports its end as an error
                    break
                if not chunk:
                    break
                shown += chunk
            elif p.poll() is not None:
                break
        os.close(master)
        err = p.stderr.read() if p.stderr else b""
    else:
        _, err = p.communicate(b"a 1\n", timeout=60)
    return p.wait(timeout=60), err, shown


def in_console_cp(page, console, stderr):
    """The program run from cmd, which first sets the console's output code
    page (chcp)."""
    folder, name = os.path.split(os.path.abspath(ARGS.program))
    return wine(["cmd", "/c", "chcp %d >NUL & %s" % (page, name)], console, stderr, cwd=folder)


def message(err):
    """The system's words in "rececho: write error: WORDS\\r\\n"."""
    prefix, end = b"rececho: write error: ", b"\r\n"
    if not (err.startswith(prefix) and err.endswith(end)):
        raise AssertionError("not a write error: %r" % err)
    return err[len(prefix):-len(end)]


class CodePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # The words themselves, from a console in UTF-8, which no other case
        # uses: German, with a letter outside ASCII, or the test shows nothing.
        status, err, _ = in_console_cp(65001, True, subprocess.PIPE)
        try:
            cls.words = message(err).decode("utf-8")
        except UnicodeDecodeError:
            raise AssertionError("not in the console's code page, UTF-8: %r" % err) from None
        if cls.words.isascii():
            raise AssertionError("the message is not German: %r" % cls.words)

    def check(self, run, encoding):
        status, err, _ = run
        self.assertEqual(status, 2)
        self.assertEqual(message(err), self.words.encode(encoding))

    def test_without_a_console_the_oem_code_page(self):
        self.check(wine([ARGS.program], False, subprocess.PIPE), OEM)

    def test_redirected_from_a_console_its_code_page(self):
        # The console's own code page (850 to start with) whatever the
        # ANSI one, and the one it has been set to.
        self.check(wine([ARGS.program], True, subprocess.PIPE), OEM)
        self.check(in_console_cp(65001, True, subprocess.PIPE), "utf-8")

    def test_at_the_console_shown_right(self):
        # wine shows the console's text on the terminal in UTF-8, read from
        # the bytes written as from 1252 whatever the console's code page:
        # at 1252 a console's text shows as Windows shows it.
        status, _, shown = in_console_cp(1252, True, None)
        self.assertEqual(status, 2)
        self.assertIn(self.words.encode("utf-8"), text_of(shown))


def text_of(shown):
    """The terminal's text without wine's cursor and erase sequences, its
    steps to the right (ESC [ n C, over spaces it leaves alone) as spaces."""
    shown = re.sub(rb"\x1b\[(\d*)C", lambda m: b" " * int(m.group(1) or 1), shown)
    return re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", shown)


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--emulator", required=True)
    ARGS = ap.parse_args()
    ARGS.emulator = [a for a in ARGS.emulator.split("|") if a]
    try:
        locale.setlocale(locale.LC_ALL, LOCALE)
    except locale.Error:
        print("the host has no %s locale (localedef -i de_DE -f UTF-8 %s)" % (LOCALE, LOCALE))
        sys.exit(77)
    locale.setlocale(locale.LC_ALL, "C")
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(CodePage)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
