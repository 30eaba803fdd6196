#!/usr/bin/env python3
"""README and the documents in docs/ beside it as the program and the
sources bear them out: in each ```console block, every "$ command" line is
run with the program first on PATH, and what it writes (standard error and
output together, as a terminal shows them) must be the lines shown after
it; every file a document links to is there. Besides, README's Quick start
holds two commands, and the CMake release it names is the one
CMakeLists.txt and the presets ask for.

Usage: readme_test.py README.md --program PATH
       readme_test.py README.md --quick-start N
The second prints the Quick start's Nth command (1 or 2), for CI to run.
"""

import argparse
import glob
import json
import os
import re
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


def section(path, title):
    """The lines of the section "## title", up to the next of its level."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    start = lines.index("## " + title) + 1
    end = next((i for i in range(start, len(lines)) if lines[i].startswith("## ")), len(lines))
    return lines[start:end]


def quick_start(path):
    """The commands of the Quick start's last ```sh block."""
    blocks, current = [], None
    for line in section(path, "Quick start"):
        if line.startswith("```"):
            current = [] if line == "```sh" and current is None else None
            if current is not None:
                blocks.append(current)
        elif current is not None:
            current.append(line)
    return blocks[-1] if blocks else []


def documents(readme):
    """README, then the documents in the docs folder beside it."""
    root = os.path.dirname(os.path.abspath(readme))
    return [readme] + sorted(os.path.relpath(p)
                             for p in glob.glob(os.path.join(root, "docs", "*.md")))


def links(path):
    """The files that a document links to and that are not there."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    folder = os.path.dirname(os.path.abspath(path))
    return ["%s links to %s, which is not there" % (path, target)
            for target in re.findall(r"\]\(([^)#:]+)(?:#[^)]*)?\)", text)
            if not os.path.exists(os.path.join(folder, target))]


def sources(path):
    """What README says of the sources, against the sources themselves."""
    failures, root = [], os.path.dirname(os.path.abspath(path))
    commands = quick_start(path)
    if len(commands) != 2:
        failures.append("the Quick start holds %d commands, not 2: %r" % (len(commands), commands))
    with open(path, encoding="utf-8") as f:
        text = f.read()
    named = re.findall(r"CMake (\d+\.\d+) is the least", text)
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as f:
        lists = re.search(r"cmake_minimum_required\(VERSION (\d+\.\d+)", f.read()).group(1)
    with open(os.path.join(root, "CMakePresets.json"), encoding="utf-8") as f:
        least = json.load(f)["cmakeMinimumRequired"]
    presets = "%d.%d" % (least["major"], least["minor"])
    if named != [lists] or lists != presets:
        failures.append("README names CMake %s; CMakeLists.txt asks for %s, the presets for %s"
                        % (", ".join(named) or "no release", lists, presets))
    return failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("readme")
    ap.add_argument("--program")
    ap.add_argument("--quick-start", type=int, choices=(1, 2))
    args = ap.parse_args()
    if args.quick_start:
        commands = quick_start(args.readme)
        if len(commands) != 2:
            sys.exit("%s: the Quick start holds %d commands, not 2" % (args.readme, len(commands)))
        print(commands[args.quick_start - 1])
        return
    if not args.program:
        ap.error("--program or --quick-start is needed")
    folder = os.path.dirname(os.path.abspath(args.program))
    env = dict(os.environ, PATH=folder + os.pathsep + os.environ.get("PATH", ""))
    failures, count = sources(args.readme), 0
    for path in documents(args.readme):
        shown = examples(path)
        if path == args.readme and not shown:
            failures.append("%s: no examples found" % path)
        failures += links(path)
        for cmd, want in shown:
            p = subprocess.run(["sh", "-c", cmd + " 2>&1"], env=env, stdout=subprocess.PIPE,
                               timeout=60)
            got = p.stdout.decode("utf-8", errors="replace").splitlines()
            if got != want:
                failures.append("%s: %s shows %r, the program %r" % (path, cmd, want, got))
        count += len(shown)
    for f in failures:
        print(f)
    print("%d examples in %d documents" % (count, len(documents(args.readme))))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
