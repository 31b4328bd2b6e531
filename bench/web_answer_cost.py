#!/usr/bin/env python3
"""The cost of one typed answer in the WebAssembly build under node, against the native build:

    web_answer_cost.py NATIVE_DIR WEB_NODE_DIR [LABEL=WEB_NODE_DIR ...] [--rounds N]

NATIVE_DIR holds zdesign/zdesign, each WEB_NODE_DIR zdesign.js (build-web/node); it builds
nothing. The session: zdesign's 100-ohm load at 13, 14 and 15 MHz, then sections of a quarter
wave of 70.71-ohm line, each printed once (to a .prn) and discarded, the keys on standard input
as the tests type them. Each build runs a short session (SHORT sections) and a long one (LONG
sections); the per-answer cost is the difference of their times over the difference of their
answers, so that the start-up (node's and the module's) is left out. Wall time and processor
time (user and system, of the child) are each the median of --rounds runs (default 5), the runs
of the builds interleaved, as the machine is shared. This machine has no hardware counters for
perf, so no instruction counts."""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

SHORT, LONG = 50, 10050
HEAD = b"1\n50\n3\n13\n100,0\n14\n100,0\n15\n100,0\nY\nN\n"
SECTION = b"5\n70.71\n1\n210.91\n2\n3\n"
TAIL = b"14\nN\n"


def session(sections):
    keys = HEAD + SECTION * sections + TAIL
    return keys, keys.count(b"\n")


def timed(command, keys):
    """Wall and processor seconds of one run, in a fresh directory."""
    with tempfile.TemporaryDirectory() as cwd:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        done = subprocess.run(command + ["--printer", "printer.prn"], input=keys, cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=900)
        wall = time.perf_counter() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if done.returncode != 0:
            sys.exit("%s failed (%d): %s" % (" ".join(command), done.returncode, done.stderr[-300:]))
        cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
        return wall, cpu


def main():
    args = sys.argv[1:]
    rounds = 5
    if "--rounds" in args:
        at = args.index("--rounds")
        rounds = int(args[at + 1])
        del args[at:at + 2]
    if len(args) < 2:
        sys.exit(__doc__)
    builds = [("native", [os.path.join(os.path.abspath(args[0]), "zdesign", "zdesign")])]
    for i, given in enumerate(args[1:]):
        label, _, folder = given.rpartition("=")
        label = label or ("web" if i == 0 else "web %d" % (i + 1))
        builds.append((label, ["node", "--no-experimental-fetch",
                               os.path.join(os.path.abspath(folder), "zdesign.js")]))
    short_keys, short_answers = session(SHORT)
    long_keys, long_answers = session(LONG)
    answers = long_answers - short_answers
    times = {label: {"short": [], "long": []} for label, _ in builds}
    for _ in range(rounds):
        for label, command in builds:
            times[label]["short"].append(timed(command, short_keys))
            times[label]["long"].append(timed(command, long_keys))

    def median(label, size, which):
        return statistics.median(run[which] for run in times[label][size])

    print("zdesign, %d against %d answers (%d and %d sections), median of %d rounds:" %
          (long_answers, short_answers, LONG, SHORT, rounds))
    print("  %-12s %12s %12s %12s %12s %9s" %
          ("build", "wall/answer", "cpu/answer", "short wall", "long wall", "x native"))
    native_cpu = None
    for label, _ in builds:
        wall = (median(label, "long", 0) - median(label, "short", 0)) / answers
        cpu = (median(label, "long", 1) - median(label, "short", 1)) / answers
        native_cpu = cpu if native_cpu is None else native_cpu
        print("  %-12s %9.1f us %9.1f us %10.3f s %10.3f s %8.1fx" %
              (label, wall * 1e6, cpu * 1e6, median(label, "short", 0), median(label, "long", 0),
               cpu / native_cpu if native_cpu > 0 else float("nan")))


if __name__ == "__main__":
    main()
