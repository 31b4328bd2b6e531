#!/usr/bin/env python3
"""Runs sessions through the native programs and through their WebAssembly builds under node
(the scripted keyboard on standard input, as natively) and compares everything they leave: every
recorded screen and bitmap (--record), the printer's bytes (a .prn and a PDF), the keys log, the
Touchstone files (--touchstone, --network, and with a load file --sweep), standard output,
standard error and the exit status.

    compare_native.py NATIVE_DIR WEB_NODE_DIR SOURCE_DIR [--random N]

NATIVE_DIR holds rangecalc/rangecalc and zdesign/zdesign; WEB_NODE_DIR rangecalc.js and
zdesign.js. The sessions: every case of tests/<program>/cases/ (its keys, and the options of its
.args), every example of examples/ (the measured antenna with its load file), and with --random
N, N random sessions of each program: link budgets, sections of every kind with values of every
size, calculate mode and plots; N networks of many kept sections (tools/compare_builds.py draws
them) for the two-port files; and N / 5 sessions with a load file (the measured antenna in MA,
and converted to DB), its sweep and the traced band on the chart."""
import concurrent.futures
import filecmp
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

PAPERS = ("a4", "letter")


def run(command, keys, cwd):
    done = subprocess.run(command, input=keys, cwd=cwd, capture_output=True, timeout=600)
    return done.returncode, done.stdout, done.stderr


def session_files(directory):
    found = {}
    for root, _, files in os.walk(directory):
        for name in files:
            path = os.path.join(root, name)
            found[os.path.relpath(path, directory)] = path
    return found


def same_file(a, b):
    """Byte for byte, but for the time a network file names in its WRITTEN comment."""
    if filecmp.cmp(a, b, shallow=False):
        return True
    if not a.endswith((".s1p", ".s2p")):
        return False
    with open(a, "rb") as x, open(b, "rb") as y:
        strip = lambda data: [l for l in data.split(b"\n") if not l.startswith(b"! WRITTEN ")]
        return strip(x.read()) == strip(y.read())


def compare(program, keys, extra, native_dir, node_dir, source_dir, paper):
    """Runs one session both ways in fresh directories; returns '' or what differed."""
    outcomes = []
    with tempfile.TemporaryDirectory() as top:
        for side in ("native", "web"):
            cwd = os.path.join(top, side)
            os.mkdir(cwd)
            for name, source in extra.get("files", {}).items():
                if isinstance(source, bytes):
                    with open(os.path.join(cwd, name), "wb") as f:
                        f.write(source)
                else:
                    shutil.copy(os.path.join(source_dir, source), os.path.join(cwd, name))
            options = ["--record", "rec", "--keys-log", "session.keys", "--paper", paper]
            options += extra.get("options", [])
            if side == "native":
                command = [os.path.join(native_dir, program, program)]
            else:
                command = ["node", "--no-experimental-fetch", os.path.join(node_dir, program + ".js")]
            for printer in ("printer.prn", "printer.pdf"):
                result = run(command + options + ["--printer", printer], keys, cwd)
                outcomes.append((side, printer, result))
                # The second run keeps its own record and log, beside the first one's.
                for name in ("rec", "session.keys"):
                    if os.path.exists(os.path.join(cwd, name)):
                        os.rename(os.path.join(cwd, name), os.path.join(cwd, printer + "." + name))
        native_files = session_files(os.path.join(top, "native"))
        web_files = session_files(os.path.join(top, "web"))
        if sorted(native_files) != sorted(web_files):
            return "files differ: %s" % sorted(set(native_files) ^ set(web_files))
        for name, path in native_files.items():
            if not same_file(path, web_files[name]):
                return "%s differs" % name
    half = len(outcomes) // 2
    for (_, printer, a), (_, _, b) in zip(outcomes[:half], outcomes[half:]):
        for what, x, y in zip(("status", "stdout", "stderr"), a, b):
            if x != y:
                return "%s with %s differs: %r against %r" % (what, printer, x[-300:] if isinstance(x, bytes) else x, y[-300:] if isinstance(y, bytes) else y)
    return ""


def number(rng):
    kind = rng.random()
    if kind < 0.55:
        return "%.*f" % (rng.randint(0, 4), rng.uniform(0.01, 500))
    if kind < 0.7:
        return "%.6G" % (10 ** rng.uniform(-12, 12))
    if kind < 0.8:
        return "-%.3f" % rng.uniform(0, 200)
    if kind < 0.9:
        return rng.choice(["0", "1", "90", "180", "360", "1E38", "3.4E38", "1E-30", "-1E38"])
    return "%d" % rng.randint(-1000, 100000)


def zdesign_session(rng):
    lines = [rng.choice(["1", "2", "2"]), rng.choice(["50", "75", "300", number(rng)])]
    count = rng.randint(1, 10)
    lines.append(str(count))
    for _ in range(count):
        lines.append("%.3f" % rng.uniform(1, 500))
        lines.append("%s,%s" % (number(rng), number(rng)))
    lines.append(rng.choice(["Y", "N", "N"]))
    lines.append("N")
    for _ in range(rng.randint(5, 40)):
        section = rng.randint(1, 15)
        lines.append(str(section))
        lines += [number(rng) for _ in range(rng.randint(1, 3))]
        lines.append(rng.choice(["1", "1", "2", "3", "4", "5", "Y", "N", ""]))
        lines += [rng.choice(["1", "2", "3", "Y", "N", "", number(rng)]) for _ in range(rng.randint(0, 3))]
    lines += ["14", "N"]
    return ("\n".join(lines) + "\n").encode()


def rangecalc_session(rng):
    lines = [rng.choice(["", "Y", "N"]), rng.choice(["LINK", "A, B", ""])]
    for _ in range(rng.randint(1, 12)):
        lines.append(rng.choice(["V", "U", "L"]))
        lines.append("%.2f" % rng.choice([rng.uniform(100, 175), rng.uniform(225, 500), rng.uniform(1000, 3500)]))
        lines += [number(rng) for _ in range(5)]
        lines += ["%.0f" % rng.uniform(25, 100000), "%.0f" % rng.uniform(25, 100000)]
        lines += [rng.choice(["P", "G", "H", "F", "R", "X", "B", "N", "Y"]) for _ in range(rng.randint(1, 4))]
    lines += ["Q"]
    return ("\n".join(lines) + "\n").encode()


def in_decibels(ma_text):
    """The measured antenna's file (S in magnitude and angle) in decibels and angle, the
    magnitudes given to 6 decimals of a dB: the load as the DB format reads it."""
    out = []
    for line in ma_text.decode().splitlines():
        if line.startswith("#"):
            out.append(line.replace(" MA ", " DB "))
        elif line and not line.startswith("!"):
            freq, magnitude, angle = line.split()
            out.append("%s %.6f %s" % (freq, 20 * math.log10(float(magnitude)), angle))
        else:
            out.append(line)
    return ("\n".join(out) + "\n").encode()


def fixed_sessions(source_dir):
    sys.path.insert(0, os.path.join(source_dir, "tools"))
    from case_options import case_options  # the options of a case's .args and the files it reads

    sessions = []
    for program in ("rangecalc", "zdesign"):
        cases = os.path.join(source_dir, "tests", program, "cases")
        for name in sorted(os.listdir(cases)):
            if name.endswith(".keys"):
                with open(os.path.join(cases, name), "rb") as f:
                    keys = f.read()
                options, files = case_options(cases, name)
                sessions.append(("%s case %s" % (program, name), program, keys,
                                 {"files": files, "options": options}))
    examples = os.path.join(source_dir, "examples")
    for name in sorted(os.listdir(examples)):
        if not name.endswith(".txt"):
            continue
        with open(os.path.join(examples, name), "rb") as f:
            keys = f.read()
        program = "rangecalc" if name.startswith("vhf") else "zdesign"
        extra = {}
        if name == "measured-antenna.txt":
            extra = {"files": {"antenna.s1p": "examples/measured-antenna.s1p"},
                     "options": ["--load", "antenna.s1p", "--load-at", "144,146,148",
                                 "--touchstone", "matched.s1p", "--network", "two.s2p",
                                 "--sweep", "sweep.s1p", "--trace"]}
        elif program == "zdesign":
            extra = NETWORK
        sessions.append(("example " + name, program, keys, extra))
    return sessions


# Every random design also writes its network files: the digits of the S parameters, the
# two-port's chain matrices and its sines, cosines and tangents come from common/ext_complex.h
# and the extended type's functions, the same on both builds.
NETWORK = {"options": ["--touchstone", "matched.s1p", "--network", "two.s2p"]}
# The networks of many sections leave out lines and stubs: their chain matrices take the C
# library's long double sine, cosine and tangent natively, which are not always correctly rounded
# (the extended type's are), and the two-port's S12 and S21 cancel a determinant of 1 from
# products of the matrices' size, which can show that last bit in the 12th digit.
WITHOUT_LINES = (1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13)
# With the measured antenna: its band through the network, and on the chart as a dotted trace.
BAND = {"files": {"antenna.s1p": "examples/measured-antenna.s1p"},
        "options": NETWORK["options"] + ["--load", "antenna.s1p", "--sweep", "sweep.s1p", "--trace"]}


def main():
    native_dir, node_dir, source_dir = sys.argv[1:4]
    count = int(sys.argv[sys.argv.index("--random") + 1]) if "--random" in sys.argv else 0
    sessions = fixed_sessions(source_dir)
    import compare_builds  # the native builds' random networks and sessions with a load file

    rng = random.Random(26)
    for i in range(count):
        sessions.append(("random zdesign %d" % i, "zdesign", zdesign_session(rng), NETWORK))
        sessions.append(("random rangecalc %d" % i, "rangecalc", rangecalc_session(rng), {}))
        keys = compare_builds.network_keys(rng, kinds=WITHOUT_LINES)
        sessions.append(("random network %d" % i, "zdesign", keys, NETWORK))
    with open(os.path.join(source_dir, "examples", "measured-antenna.s1p"), "rb") as f:
        decibels = dict(BAND, files={"antenna.s1p": in_decibels(f.read())})
    for i in range(count // 5):
        keys = (compare_builds.zdesign_keys(rng) if i % 2
                else compare_builds.network_keys(rng, True, WITHOUT_LINES))
        # The load in magnitude and angle (as measured) and in decibels and angle, by turns.
        sessions.append(("random band %d" % i, "zdesign", keys, decibels if i % 4 >= 2 else BAND))
    passed = failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        futures = {pool.submit(compare, program, keys, extra, native_dir, node_dir, source_dir,
                               PAPERS[i % 2]): name
                   for i, (name, program, keys, extra) in enumerate(sessions)}
        for future in concurrent.futures.as_completed(futures):
            why = future.result()
            if why:
                failed += 1
                print("DIFFERENT %s: %s" % (futures[future], why), flush=True)
            else:
                passed += 1
    print("native against web: %d sessions compared" % len(sessions))
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
