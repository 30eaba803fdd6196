#!/usr/bin/env python3
"""The manual page as a reader sees it, at 45 and 80 columns.

Usage: man_test.py PAGE --program PATH --version VERSION
Renders PAGE with man (man-db) and with mandoc, each where it is installed,
and checks that every literal message and sample line appears exactly, on
one line, neither broken nor stretched by justification; that each example
shows what the program does; that at 80 columns no line is wider; and that
the footer names the project's version. Exits 77 (skipped) when neither
renderer is installed.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

WIDTHS = (45, 80)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from process_test import Faults  # noqa: E402  (the Windows build's words)

WINDOWS_WORDS = {w for words in Faults.WINDOWS_WORDS.values() for w in words}

# Text the page must show as it is. A pair is a line too long for 80
# columns, shown on two: the first part ends a line, the second is the next.
LITERALS = [
    "rececho: line N, column M: expected a number after 'x', found 'y'",
    ("rececho: line N, column M: expected a number after 'x',",
     "found '-' with no digits after it"),
    "rececho: line N, column M: number after 'x' is out of range",
    "rececho: line N, column M: input ended after 'x', before its number",
    "rececho: read error: message",
    "rececho: write error: message",
    "rececho: arguments are not read; records come from standard input",
    '"a  10   0"',
    "'x'", "'\\''", "'\\\\'", "'\\0'", "'\\xNN'", "'\\x7f'",
]


def shown_whole(text, lines):
    if isinstance(text, str):
        return any(text in line for line in lines)
    first, rest = text
    return any(a.rstrip().endswith(first) and b.strip() == rest for a, b in zip(lines, lines[1:]))


def renderers(page):
    """(name, function of the width giving the page as plain text)."""
    env = dict(os.environ, LC_ALL="C", MAN_KEEP_FORMATTING="")
    env.pop("MANPAGER", None)
    env.pop("PAGER", None)
    found = []
    if shutil.which("man"):
        found.append(("man", lambda w: [
            "man", "-l", page], lambda w: dict(env, MANWIDTH=str(w))))
    if shutil.which("mandoc"):
        found.append(("mandoc", lambda w: [
            "mandoc", "-Tascii", "-Owidth=%d" % w, page], lambda w: env))
    return found


def render(cmd, env):
    p = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       check=True)
    if p.stderr:
        raise AssertionError("%s said: %s" % (cmd[0], p.stderr.decode()))
    # Bold and underline by overstriking, as a terminal would show them.
    return re.sub(r".\x08", "", p.stdout.decode("ascii")).splitlines()


def examples(lines):
    """Each "$ command" line in EXAMPLES and the lines shown after it."""
    start = lines.index("EXAMPLES") + 1
    end = next(i for i in range(start, len(lines)) if lines[i] and not lines[i][0].isspace())
    found, current, indent = [], None, 0
    for line in lines[start:end]:
        text = line.strip()
        if text.startswith("$ "):
            current = (text[2:], [])
            found.append(current)
            indent = len(line) - len(line.lstrip())
        elif not text:
            current = None
        elif current is not None:
            # The page's indent off, the line's own spaces kept.
            current[1].append(line[indent:].rstrip())
    return found


def windows_messages(lines):
    """The system's messages that NOTES shows as the Windows build's."""
    start = lines.index("NOTES") + 1
    end = next((i for i in range(start, len(lines)) if lines[i] and not lines[i][0].isspace()),
               len(lines))
    return [m.group(1) for line in lines[start:end]
            for m in [re.search(r"rececho: (?:read|write) error: (.+)$", line)] if m]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("page")
    ap.add_argument("--program", required=True)
    ap.add_argument("--version", required=True)
    args = ap.parse_args()
    found = renderers(args.page)
    if not found:
        print("neither man nor mandoc is installed")
        sys.exit(77)
    program_dir = os.path.dirname(os.path.abspath(args.program))
    path = dict(os.environ, PATH=program_dir + os.pathsep + os.environ.get("PATH", ""))
    failures = []
    for name, command, environment in found:
        for width in WIDTHS:
            lines = render(command(width), environment(width))
            where = "%s at %d columns" % (name, width)
            for text in LITERALS:
                if not shown_whole(text, lines):
                    failures.append("%s: not shown whole: %r" % (where, text))
            # A terminal of 80 columns shows every line whole.
            if width == 80:
                for line in lines:
                    if len(line) > width:
                        failures.append("%s: %d columns wide: %r" % (where, len(line), line))
            if not any(re.search(r"\brececho %s\b" % re.escape(args.version), line)
                       for line in lines[-3:]):
                failures.append("%s: the footer does not name version %s" % (where, args.version))
            shown = examples(lines)
            if len(shown) < 2:
                failures.append("%s: examples not found" % where)
            for cmd, want in shown:
                # Standard error and output as a terminal shows them.
                p = subprocess.run(["sh", "-c", cmd + " 2>&1"], env=path,
                                   stdout=subprocess.PIPE, timeout=60)
                got = p.stdout.decode("ascii").splitlines()
                if got != want:
                    failures.append("%s: %s shows %r, the program %r" % (where, cmd, want, got))
            # Windows' own words: those its tests accept from the Windows build.
            notes = windows_messages(lines)
            if not notes:
                failures.append("%s: no Windows message in NOTES" % where)
            for words in notes:
                if words.encode("ascii") not in WINDOWS_WORDS:
                    failures.append("%s: NOTES shows %r, which is not the Windows build's"
                                    % (where, words))
            print("%s: %d literals, %d examples" % (where, len(LITERALS), len(shown)))
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
