#!/usr/bin/env python3
"""The whole zmatch command's wall time: every topology at one frequency, and with a band.

    bench/zmatch_command.py ZMATCH SOURCE_DIR [--runs N]

Each command runs N times (default 40) after one warm-up; the median and the fastest are printed
in milliseconds, process start included, as a user at a shell would wait for them.
"""
import argparse
import os
import statistics
import subprocess
import time


def timed(command, runs):
    subprocess.run(command, check=True, capture_output=True)
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, capture_output=True)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times), min(times)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("zmatch")
    parser.add_argument("source")
    parser.add_argument("--runs", type=int, default=40)
    a = parser.parse_args()
    antenna = os.path.join(a.source, "examples", "measured-antenna.s1p")
    cases = [
        ("all topologies, typed load, one frequency", ["--z", "25,-30", "--at", "14.2"]),
        ("all topologies, three frequencies", ["--z", "25,-30", "--at", "14,14.2,14.35"]),
        ("all topologies, E24 values", ["--z", "25,-30", "--at", "14.2", "--values", "E24"]),
        ("measured antenna, 146 MHz", ["--load", antenna, "--at", "146"]),
        ("measured antenna, tuned over 144-148 MHz",
         ["--load", antenna, "--at", "146", "--band", "144:148"]),
    ]
    print("%-44s %10s %10s" % ("zmatch command", "median ms", "best ms"))
    for name, args in cases:
        median, best = timed([a.zmatch, *args], a.runs)
        print("%-44s %10.2f %10.2f" % (name, median, best))


main()
