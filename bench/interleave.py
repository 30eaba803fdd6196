#!/usr/bin/env python3
"""Wall time of whole processes, interleaved: each round runs every run
once, in an order of its own, so that a change in the machine's speed
while the bench runs (a shared host) hits every program and workload
alike, and the ratios of their medians hold.

Usage: interleave.py RUNS ROUNDS OUT
RUNS is a file of runs, one a line: NAME<TAB>INPUT<TAB>OUTPUT<TAB>ARG...
(tab-separated), each run as ARG... <INPUT >OUTPUT. OUT gets, in JSON,
{NAME: [seconds of round 1, round 2, ...]}. Says each round on standard
error as it goes.
"""

import json
import random
import subprocess
import sys
import time


def main():
    runs_file, rounds, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    runs = []
    with open(runs_file, encoding="utf-8") as f:
        for line in f:
            name, given, taken, *argv = line.rstrip("\n").split("\t")
            runs.append((name, given, taken, argv))
    times = {name: [] for name, *_ in runs}
    order = list(range(len(runs)))
    shuffle = random.Random(1)  # the same orders every bench
    # One run of each first, not counted: files into the page cache.
    for k in [-1] + list(range(rounds)):
        if k >= 0:
            print(f"bench: round {k + 1} of {rounds}", file=sys.stderr, flush=True)
        shuffle.shuffle(order)
        for i in order:
            name, given, taken, argv = runs[i]
            with open(given, "rb") as stdin, open(taken, "wb") as stdout:
                start = time.perf_counter()
                status = subprocess.run(argv, stdin=stdin, stdout=stdout).returncode
                took = time.perf_counter() - start
            if status != 0:
                sys.exit(f"bench: {name} exited with status {status}")
            if k >= 0:
                times[name].append(took)
    with open(out, "w", encoding="utf-8") as f:
        json.dump(times, f)


if __name__ == "__main__":
    main()
