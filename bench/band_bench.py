#!/usr/bin/python3
"""The band's files against their floor and scikit-rf, in one run:

    band_bench.py [--zdesign BIN] [--floor BIN] [--sizes 1000,10000,...] [--repeat N]

For a two-port sweep of each size (in hertz, S in RI, 150 bytes a line, made here) and 1, 3 and 10
kept sections (shunt C and series L in turn), it times three programs:

- zdesign --load IN --sweep OUT.s1p --network OUT.s2p with a scripted dialog that keeps the
  sections one by one: both files are written after the load entry and after every keep (11
  times each with 10 sections), as the program promises;
- bench/band_floor: a plain program that reads the file, cascades the same sections and writes
  both files once;
- bench/band_skrf.py: scikit-rf reading the file, cascading the sections and writing both files
  once (its import of about 0.2 s included; Debian's /usr/bin/python3).

Each figure is the median of --repeat runs (default 3; one at a million points) of the whole
process: wall time, processor time (user + system) and peak resident memory (ru_maxrss). zdesign's
memory is also given as bytes a point above the reader's constant: zdesign with the same --load
and dialog but no band file. The ratios are zdesign over the floor and scikit-rf over zdesign.

With --callgrind, the sessions run once more under callgrind at --callgrind-sizes, and the
instructions of zdesign and of the floor are counted: a ratio that a loaded machine does not
change (an x87 instruction of the cascade takes longer than most of printf's).

With --node DIR (build-web/node), the WebAssembly build of zdesign runs the same sessions under
node at --web-sizes: the time of one keep (both files written again) is the difference between
the sessions of 3 and 1 kept sections, halved, beside the native build's, and the memory is the
node process's peak beside node's own on a session without a load file."""
import argparse
import math
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SECTIONS = [("6", "16.76", "C"), ("2", "0.04695", "L")]


def make_sweep(n, path):
    rng = random.Random(n)
    with open(path, "w") as f:
        f.write("! a two-port sweep\n# Hz S RI R 50\n")
        for i in range(n):
            hz = round(100e6 + 100e6 * i / max(n - 1, 1))
            t = i / n
            s11 = (0.3 * math.cos(7 * t) + 0.01 * rng.random(), 0.2 * math.sin(5 * t))
            s21 = (0.9 * math.cos(3 * t), -0.1 * math.sin(t))
            s22 = (0.25 * math.cos(2 * t), 0.05)
            values = s11 + s21 + s21 + s22
            f.write("%d %s\n" % (hz, " ".join("%.9e" % v for v in values)))


def dialog_keys(sections):
    keys = ["2", "D", "50", "Y", "N", "N"]
    for k in range(sections):
        choice, value, _ = SECTIONS[k % 2]
        keys += [choice, value, "1"]
    return ("\n".join(keys + ["14", "N"]) + "\n").encode()


def floor_sections(sections):
    return ["%s:%s" % (SECTIONS[k % 2][2], SECTIONS[k % 2][1]) for k in range(sections)]


def run(command, cwd, keys=b""):
    """Wall seconds, processor seconds and peak resident MiB of one run. The peak is the one
    /usr/bin/time sees: a child forked from Python would count Python's pages too."""
    peak_file = os.path.join(cwd, "peak.txt")
    start = time.perf_counter()
    err_file = os.path.join(cwd, "stderr.txt")
    with open(err_file, "wb") as err:
        p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_file] + command, cwd=cwd,
                             stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=err)
    p.stdin.write(keys)
    p.stdin.close()
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        with open(err_file, "rb") as err:
            said = err.read()[-300:].decode(errors="replace")
        sys.exit("failed (status %d): %s\n%s" % (os.waitstatus_to_exitcode(status),
                                                  " ".join(command), said))
    with open(peak_file) as f:
        peak_kib = int(f.read().split()[-1])
    return wall, usage.ru_utime + usage.ru_stime, peak_kib / 1024


def median_run(command, cwd, repeat, keys=b""):
    runs = [run(command, cwd, keys) for _ in range(repeat)]
    return tuple(statistics.median(r[i] for r in runs) for i in range(3))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zdesign", default=os.path.join(ROOT, "build/zdesign/zdesign"))
    parser.add_argument("--floor", default=os.path.join(ROOT, "build/bench/band_floor"))
    parser.add_argument("--sizes", default="1000,10000,100000,1000000")
    parser.add_argument("--sections", default="1,3,10")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--no-skrf", action="store_true")
    parser.add_argument("--node", help="the WebAssembly build's node folder")
    parser.add_argument("--web-sizes", default="100000")
    parser.add_argument("--only-web", action="store_true")
    parser.add_argument("--callgrind", action="store_true")
    parser.add_argument("--callgrind-sizes", default="10000")
    args = parser.parse_args()
    skrf = [shutil.which("python3", path="/usr/bin") or "/usr/bin/python3",
            os.path.join(ROOT, "bench/band_skrf.py")]
    work = tempfile.mkdtemp(prefix="band-bench-")
    print("%9s %4s %9s %9s %9s %8s %8s %9s %9s %8s %8s" % (
        "points", "kept", "zdesign s", "floor s", "skrf s", "x floor", "skrf x", "zd cpu s",
        "floor cpu", "peak MiB", "B/point"))
    try:
        for n in [] if args.only_web else [int(x) for x in args.sizes.split(",")]:
            source = os.path.join(work, "sweep.s2p")
            make_sweep(n, source)
            repeat = 1 if n >= 1000000 else args.repeat
            for k in [int(x) for x in args.sections.split(",")]:
                keys = dialog_keys(k)
                zd = median_run([args.zdesign, "--load", source, "--sweep", "band.s1p",
                                 "--network", "match.s2p"], work, repeat, keys)
                alone = median_run([args.zdesign, "--load", source], work, repeat, keys)
                fl = median_run([args.floor, source, "floor.s1p", "floor.s2p"] +
                                floor_sections(k), work, repeat)
                sk = (median_run(skrf + [source, work] + floor_sections(k), work, repeat)
                      if not args.no_skrf else (math.nan,) * 3)
                per_point = (zd[2] - alone[2]) * 1024 * 1024 / n
                print("%9d %4d %9.3f %9.3f %9.3f %8.2f %8.2f %9.3f %9.3f %8.1f %8.1f" % (
                    n, k, zd[0], fl[0], sk[0], zd[0] / fl[0], sk[0] / zd[0], zd[1], fl[1],
                    zd[2], per_point), flush=True)
        if args.callgrind:
            instructions(args, work)
        if args.node:
            web(args, work)
    finally:
        shutil.rmtree(work)


def counted(command, cwd, keys=b""):
    """The instructions callgrind counts in one run."""
    p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] +
                       command, cwd=cwd, input=keys, capture_output=True)
    found = re.search(rb"Collected : (\d+)", p.stderr)
    if p.returncode != 0 or not found:
        sys.exit("failed under callgrind: %s" % " ".join(command))
    return int(found.group(1))


def instructions(args, work):
    print("\n%9s %4s %16s %16s %8s" % ("points", "kept", "zdesign instr", "floor instr",
                                       "x floor"))
    for n in [int(x) for x in args.callgrind_sizes.split(",")]:
        source = os.path.join(work, "sweep.s2p")
        make_sweep(n, source)
        for k in [int(x) for x in args.sections.split(",")]:
            zd = counted([args.zdesign, "--load", source, "--sweep", "band.s1p", "--network",
                          "match.s2p"], work, dialog_keys(k))
            fl = counted([args.floor, source, "floor.s1p", "floor.s2p"] + floor_sections(k), work)
            print("%9d %4d %16d %16d %8.2f" % (n, k, zd, fl, zd / fl), flush=True)


def web(args, work):
    node = ["node", "--no-experimental-fetch", os.path.join(os.path.abspath(args.node), "zdesign.js")]
    print("\n%9s %12s %12s %8s %14s %14s" % ("points", "native keep", "web keep", "x native",
                                           "node peak MiB", "node bare MiB"))
    bare = median_run(node, work, 1, b"1\n50\n1\n145\n50,-25\nY\nN\n14\nN\n")
    for n in [int(x) for x in args.web_sizes.split(",")]:
        source = os.path.join(work, "sweep.s2p")
        make_sweep(n, source)
        files = ["--load", source, "--sweep", "band.s1p", "--network", "match.s2p"]
        keep = {}
        for name, program, repeat in (("native", [args.zdesign], args.repeat), ("web", node, 1)):
            one = median_run(program + files, work, repeat, dialog_keys(1))
            three = median_run(program + files, work, repeat, dialog_keys(3))
            keep[name] = ((three[0] - one[0]) / 2, three[2])
        print("%9d %12.3f %12.3f %8.2f %14.1f %14.1f" % (
            n, keep["native"][0], keep["web"][0], keep["web"][0] / keep["native"][0],
            keep["web"][1], bare[2]), flush=True)


main()
