#!/usr/bin/env python3
"""Runs the same sessions through two builds of the programs and compares everything they leave.

    tools/compare_builds.py OLD_BIN_DIR NEW_BIN_DIR [--sessions N] [--seed S]

Each BIN_DIR holds `rangecalc` and `zdesign`. Every session runs in a fresh directory with
--record, --printer and --keys-log (zdesign also with --touchstone, --network and --dump-key,
and with a load file --sweep and now and then --trace), and the two runs must agree on the exit
status, standard output, standard error and every file left behind (the records, the printer
bytes, the keys log, the network, sweep and two-port files, the PNG dumps). A Touchstone file's
WRITTEN line carries the time and is left out of the comparison.

The sessions: the worked examples, the cases of tests/*/cases (keys and options), command lines
of every option with good and bad values, and N random sessions per program whose answers mostly
follow the dialog (with wrong answers, zero and huge values mixed in so that re-asks and
arithmetic failures are met too). Prints the counts and the first differences; exits 1 on any
difference.
"""

import argparse
import concurrent.futures
import os
import re
import random
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
from case_options import case_options, merged  # noqa: E402


def read_tree(top):
    files = {}
    for base, _, names in os.walk(top):
        for name in names:
            path = os.path.join(base, name)
            with open(path, "rb") as f:
                data = f.read()
            if name.endswith((".s1p", ".s2p")):
                data = b"\n".join(
                    line for line in data.split(b"\n") if not line.startswith(b"! WRITTEN ")
                )
            files[os.path.relpath(path, top)] = data
    return files


def run_once(binary, args, keys, setup):
    work = tempfile.mkdtemp(prefix="compare-")
    try:
        for name, data in setup.items():
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        command = [binary] + [x for x in args if not x.startswith("ULIMIT=")]
        for x in args:
            if x.startswith("ULIMIT=") and x != "ULIMIT=0":
                # The shell counts 512-byte blocks.
                command = ["/bin/sh", "-c", 'ulimit -f %s; exec "$@"' % x[7:], "sh"] + command
        p = subprocess.run(
            command,
            input=keys,
            cwd=work,
            capture_output=True,
            timeout=60,
            env={"PATH": "/usr/bin:/bin", "LC_ALL": "C", "PAPERSIZE": "a4"},
        )
        return p.returncode, p.stdout, p.stderr, read_tree(work)
    finally:
        shutil.rmtree(work)


# The network file names a step-down transformer by the ratio typed; it used to name the
# reciprocal of the stored reciprocal (3.9739997 for a typed 3.974).
STEP_DOWN = b"11 TRANSFORMER: STEP DOWN, RATIO "


def without_step_down_ratios(files):
    kept = {}
    for name, data in files.items():
        if name.endswith(".s1p"):
            data = b"\n".join(
                line[: line.index(STEP_DOWN)] if STEP_DOWN in line else line
                for line in data.split(b"\n")
            )
        kept[name] = data
    return kept


# A printer fault names the printing statement by its line in the program's source; rangecalc's
# report is written from one description of its lines now, so its statements are numbered anew.
PGM_CTR = re.compile(rb"at pgm-ctr: \d+")


def without_statement_numbers(outcome):
    status, out, err, files = outcome
    scrub = lambda data: PGM_CTR.sub(b"at pgm-ctr: N", data)
    return status, scrub(out), err, {n: scrub(d) if n.endswith(".txt") else d for n, d in files.items()}


def png_pixels(data):
    """The decoded size and 8-bit RGB pixels of a PNG file (ImageMagick), None if it does not decode."""
    p = subprocess.run(
        ["convert", "png:-", "-format", "%w %h ", "-write", "info:-", "-depth", "8", "rgb:-"],
        input=data,
        capture_output=True,
    )
    return p.stdout if p.returncode == 0 else None


def same_plot_pixels(a, b):
    """True when two outcomes differ only in rangecalc's --plot PNG files, which decode to the same
    pixels: the plot is deflated with the filter and level chosen for its speed."""
    if a[:3] != b[:3] or set(a[3]) != set(b[3]):
        return False
    differing = [n for n in a[3] if a[3][n] != b[3][n]]
    if not all(n.lower().endswith(".png") for n in differing):
        return False
    return all(
        png_pixels(a[3][n]) is not None and png_pixels(a[3][n]) == png_pixels(b[3][n])
        for n in differing
    )


def compare(old_dir, new_dir, program, args, keys, setup=None):
    """None when the runs agree, else what differs; "intended: ..." for a difference on purpose."""
    setup = setup or {}
    a = run_once(os.path.join(old_dir, program), args, keys, setup)
    b = run_once(os.path.join(new_dir, program), args, keys, setup)
    if a == b:
        return None
    if a[:3] == b[:3] and without_step_down_ratios(a[3]) == without_step_down_ratios(b[3]):
        return "intended: the step-down ratio as typed in net.s1p"
    if program == "rangecalc" and without_statement_numbers(a) == without_statement_numbers(b):
        return "intended: the report's printing statements numbered anew (at pgm-ctr: N)"
    if program == "rangecalc" and same_plot_pixels(a, b):
        return "intended: the --plot PNG deflated anew, the same pixels"
    what = []
    for label, x, y in (("status", a[0], b[0]), ("stdout", a[1], b[1]), ("stderr", a[2], b[2])):
        if x != y:
            what.append(label)
    for name in sorted(set(a[3]) | set(b[3])):
        if a[3].get(name) != b[3].get(name):
            what.append(name)
    return "%s %s: %s differ" % (program, " ".join(args), ", ".join(what))


# --- random zdesign sessions --------------------------------------------------------------------


def number(r, usual):
    """A value for a question: mostly a usual one, now and then an edge."""
    roll = r.random()
    if roll < 0.06:
        return "0"
    if roll < 0.09:
        return r.choice(["1E38", "-1E38", "3E38", "1E-30", "X", "", "-0"])
    if roll < 0.12:
        return "%g" % (r.uniform(-1, 1) * 10 ** r.randint(-6, 8))
    return usual


def z_section(r, keys, graphics):
    choice = r.choice(
        ["1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13"] * 4
        + ["1.5", "2.5", "12.5", "13.4", "0.5", "16", "15"]
    )
    keys.append(choice)
    c = choice
    if c in ("1", "6"):
        keys.append(number(r, "%.1f" % r.uniform(1, 1000)))
    elif c in ("2", "7", "1.5", "2.5"):
        keys.append(number(r, "%.4f" % r.uniform(0.01, 10)))
    elif c in ("3", "4", "8", "9"):
        keys.append(number(r, "%.1f" % r.uniform(1, 1000)))
        keys.append(number(r, "%.4f" % r.uniform(0.01, 10)))
    elif c in ("5", "10"):
        keys.append(number(r, "%.2f" % r.uniform(10, 600)))
        keys.append(number(r, r.choice(["1", "0.66", "0.8"])))
        keys.append(number(r, "%.2f" % r.uniform(1, 500)))
        if c == "10":
            if r.random() < 0.2:
                keys.append("X")
            keys.append(r.choice(["O", "S", "o", "s"]))
    elif c == "11":
        if r.random() < 0.2:
            keys.append("X")
        keys.append(r.choice(["U", "D", "u", "d"]))
        keys.append(number(r, "%.3f" % r.uniform(0.1, 20)))
    elif c in ("12", "13", "12.5", "13.4"):
        keys.append(number(r, "%.1f" % r.uniform(0.1, 1000)))
    elif c == "15":
        sub = r.choice(["1", "2", "3", "1"])
        keys.append(sub)
        if sub == "3":
            keys.append("1")
            sub = "1"
        keys.append(number(r, "%.3f" % r.uniform(1, 500)))
        if sub == "1":
            keys.append(number(r, "%.2f" % r.uniform(-500, 500)))
        else:
            keys.append(number(r, r.choice(["1", "0.66"])))
            keys.append(number(r, "%.1f" % r.uniform(0, 400)))
        keys.append("K")  # the key at the end of calculate mode
        return
    else:
        return
    # The iteration menu, or a key after a failure (taken as the first key of this answer).
    for _ in range(r.randint(1, 4)):
        choice = r.choice(["1", "2", "3", "4", "5", "6", "6", "1.5", "7", "1", "3"])
        keys.append(choice)
        if graphics and choice in ("4", "5", "6"):
            if choice == "6":
                keys.append(number(r, "%.2f" % r.uniform(1, 5)))
            if r.random() < 0.3:
                keys.append("\x10")  # the print-screen key at the chart, then any key
            keys.append("K")
        if choice in ("1", "3"):
            break


def zdesign_keys(r):
    keys = []
    graphics = r.random() < 0.4
    keys.append("2" if graphics else "1")
    if graphics:
        keys.append(r.choice(["D", "S", "d"]))
    for design in range(r.randint(1, 2)):
        keys.append(number(r, r.choice(["50", "75", "300", "12.5"])))
        count = r.choice([1, 1, 2, 3, 5, 10])
        keys.append(r.choice([str(count)] * 6 + ["%d.5" % count, "0", "11"]))
        if keys[-1] in ("0", "11"):
            keys.append(str(count))  # asked again
        for i in range(count):
            keys.append(number(r, "%.3f" % r.uniform(1, 500)))
            keys.append("%s,%s" % (number(r, "%.2f" % r.uniform(1, 300)), "%.2f" % r.uniform(-300, 300)))
        keys.append(r.choice(["Y", "Y", "Y", "N"]))
        keys.append(r.choice(["N", "N", "Y"]))
        if graphics:
            keys.append(r.choice(["N", "Y"]))
            if keys[-1] == "Y":
                keys.append("K")
        for _ in range(r.randint(0, 8)):
            z_section(r, keys, graphics)
        keys.append("14")
        keys.append("Y" if design == 0 and r.random() < 0.3 else "N")
    # A key wait takes one byte: "K" and the print-screen byte stand alone.
    text = "".join(k if k in ("K", "\x10") else k + "\n" for k in keys)
    # Where a failure's key wait took the first byte of an answer, the rest is out of step: these
    # lead back to the good-bye from most questions.
    text += "3\n14\nN\n" * 12
    if r.random() < 0.1:
        text = text[: r.randint(0, len(text))]  # the input ends early: status 3
    return text.encode()


def section_values(r, kind):
    """The answers to one section's questions, mostly usual values, now and then an edge."""
    if kind in (1, 6):
        return [number(r, "%.1f" % r.uniform(1, 1000))]
    if kind in (2, 7):
        return [number(r, "%.4f" % r.uniform(0.01, 10))]
    if kind in (3, 4, 8, 9):
        return [number(r, "%.1f" % r.uniform(1, 1000)), number(r, "%.4f" % r.uniform(0.01, 10))]
    if kind in (5, 10):
        line = [number(r, "%.2f" % r.uniform(10, 600)), number(r, r.choice(["1", "0.66", "0.8"])),
                number(r, "%.2f" % r.uniform(1, 500))]
        return line + ([r.choice(["O", "S"])] if kind == 10 else [])
    if kind == 11:
        return [r.choice(["U", "D"]), number(r, "%.3f" % r.uniform(0.1, 20))]
    return [number(r, "%.1f" % r.uniform(0.1, 1000))]


def network_keys(r, load_file=False, kinds=range(1, 14)):
    """A text-mode design that keeps every section it computes: a network of 3 to 12 sections of
    the `kinds` given (every kind unless told), for the network, sweep and two-port files."""
    keys = ["1", r.choice(["50", "75", "300", "12.5", "0"])]
    if not load_file:
        count = r.choice([1, 2, 3, 5, 10])
        keys.append(str(count))
        for _ in range(count):
            keys += ["%.3f" % r.uniform(1, 500),
                     "%.2f,%.2f" % (r.uniform(1, 300), r.uniform(-300, 300))]
    keys += [r.choice(["Y", "N"]), "N"]
    for _ in range(r.randint(3, 12)):
        kind = r.choice(kinds)
        # A failed section waits for a key, then its menu again: the "1" keeps the next one.
        keys += [str(kind)] + section_values(r, kind) + ["1"]
    keys += ["14", "N"]
    return ("".join(k + "\n" for k in keys) + "3\n14\nN\n" * 12).encode()


# --- random rangecalc sessions ------------------------------------------------------------------


def rangecalc_keys(r):
    keys = []
    for _ in range(r.randint(0, 3)):
        keys.append(r.choice(["L", "B", "l", "b"]))
    keys.append("")
    watts = r.random() < 0.5
    keys.append("Y" if watts else "N")

    def power():
        if watts:
            keys.append(number(r, "%.2f" % r.uniform(0.1, 1000)))
            keys.append(number(r, "%.2f" % r.uniform(0.1, 20)))
        else:
            keys.append(number(r, "%.1f" % r.uniform(0, 60)))
            keys.append(r.choice(["%.1f" % r.uniform(-130, -80)] * 5 + ["5"]))
            if keys[-1] == "5":
                keys.append("%.1f" % r.uniform(-130, -80))

    band_limits = {"V": (100, 175), "U": (225, 500), "L": (1000, 3500)}
    for run in range(r.randint(1, 2)):
        keys.append(r.choice(["LINK", '"VHF AIR-GROUND LINK, DBM"', "", "T" * 30]))
        band = r.choice(["V", "U", "L", "v", "X"])
        keys.append(band)
        if band == "X":
            band = "U"
            keys.append(band)
        lo, hi = band_limits[band.upper()]
        keys.append("%.3f" % r.uniform(lo, hi))
        power()
        gains = lambda: [keys.append(number(r, "%.1f" % r.uniform(-5, 20))) for _ in range(3)]
        gains()

        def heights():
            a, b = sorted([r.randint(1, 15), r.randint(1, 15)])
            if r.random() < 0.15:
                keys.extend([str(b), str(a)] if a != b else ["16", str(a)])
            keys.append(r.choice([str(a), "%d.5" % a]) if a < 15 else str(a))
            keys.append(str(b))

        heights()
        for _ in range(r.randint(0, 6)):
            option = r.choice(["G", "H", "X", "F", "P", "P", "g", "Z"])
            keys.append(option)
            o = option.upper()
            if o == "G":
                gains()
            elif o == "H":
                heights()
            elif o == "X":
                power()
            elif o == "F":
                keys.append("%.3f" % r.uniform(lo, hi))
        keys.append("R" if run == 0 and r.random() < 0.3 else "Q")
        if keys[-1] == "Q":
            break
    text = "".join(k + "\n" for k in keys) + "Q\n" * 12
    if r.random() < 0.1:
        text = text[: r.randint(0, len(text))]
    return text.encode()


def read(path):
    with open(path, "rb") as f:
        return f.read()


# Differences made on purpose, by command line: rangecalc has no graphics screen and refuses
# --dump-key as it refuses --graphics (it used to take the option unseen in its help).
INTENDED = {
    ("rangecalc", ("--dump-key", "16")),
    ("rangecalc", ("--dump-key", "10")),
    ("rangecalc", ("--dump-key", "256")),
    ("rangecalc", ("--dump-key",)),
    ("rangecalc", ("--dump-key=0016x",)),
}


# Every option with values good and bad, --help and --version.
COMMAND_LINES = [
    ["--help"], ["-h"], ["--version"], ["--help", "--version"], ["--bogus"], ["--bogus=1"],
    ["-"], ["--"], ["50"], ["--realtime"], ["--realtime=1"], ["--printer"], ["--printer="],
    ["--printer", "x.pdf"], ["--paper", "a4", "--printer", "x.pdf"], ["--paper", "legal"],
    ["--paper"], ["--record"], ["--record", "/proc/self"], ["--keys", "missing"], ["--keys"],
    ["--keys-log", "missing/dir/f"], ["--keys-log"], ["--graphics", "braille"],
    ["--graphics", "x"], ["--graphics"], ["--graphics=sixel"], ["--dump-key", "16"],
    ["--dump-key", "10"], ["--dump-key", "256"], ["--dump-key"], ["--dump-key=0016x"],
    ["--load", "a.s1p"], ["--load", "missing.s1p"], ["--load-at", "145"],
    ["--load", "a.s1p", "--load-at", "146"], ["--load", "a.s1p", "--load-at", "1"],
    ["--load", "a.s1p", "--load-at", "x"], ["--touchstone"], ["--touchstone", "."],
    ["--touchstone", "missing/x.s1p"], ["--load=a.s1p", "--touchstone=n.s1p"],
    ["--help=1"], ["--version", "extra"],
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old")
    parser.add_argument("new")
    parser.add_argument("--sessions", type=int, default=500)
    parser.add_argument("--seed", type=int, default=23)
    parser.add_argument(
        "--plot", action="store_true", help="rangecalc's random sessions also draw --plot files"
    )
    parser.add_argument("--show", type=int, default=20, help="differences to list")
    a = parser.parse_args()
    r = random.Random(a.seed)
    tasks = []  # (kind, program, args, keys, setup), all drawn before any runs

    def check(kind, program, args, keys, setup=None):
        tasks.append((kind, program, args, keys, setup))

    record = ["--record", "rec", "--printer", "paper.prn", "--keys-log", "typed.keys"]
    z_record = record + ["--touchstone", "net.s1p", "--network", "two.s2p", "--dump-key", "16"]
    antenna = read(os.path.join(ROOT, "examples/measured-antenna.s1p"))
    # The worked examples.
    for name in sorted(os.listdir(os.path.join(ROOT, "examples"))):
        if not name.endswith(".txt"):
            continue
        keys = read(os.path.join(ROOT, "examples", name))
        program = "rangecalc" if name.startswith("vhf") else "zdesign"
        args = record if program == "rangecalc" else z_record
        setup = {}
        if name == "measured-antenna.txt":
            args = z_record + ["--load", "a.s1p", "--load-at", "144,146,148", "--sweep", "sweep.s1p"]
            setup = {"a.s1p": antenna}
        check("examples", program, args, keys, setup)
    # The cases of the test suite.
    for program in ("rangecalc", "zdesign"):
        folder = os.path.join(ROOT, "tests", program, "cases")
        for name in sorted(os.listdir(folder)):
            if name.endswith(".keys"):
                keys = read(os.path.join(folder, name))
                options, files = case_options(folder, name)
                base = record if program == "rangecalc" else z_record
                check("cases", program, merged(base, options), keys, files)
    for program in ("rangecalc", "zdesign"):
        for line in COMMAND_LINES:
            check("command lines", program, line, b"1\n50\n", {"a.s1p": antenna})
    # Random sessions.
    for i in range(a.sessions):
        check("random zdesign", "zdesign", z_record, zdesign_keys(r))
        plot = ["--plot", "graph.svg" if i % 2 else "graph.png"] if a.plot else []
        check("random rangecalc", "rangecalc", record + plot, rangecalc_keys(r))
    for i in range(max(1, a.sessions // 10)):
        args = z_record + ["--load", "a.s1p", "--sweep", "sweep.s1p"] + (["--trace"] if i % 2 else [])
        check("random zdesign --load", "zdesign", args, zdesign_keys(r), {"a.s1p": antenna})
    # Networks of many kept sections: their two-port files, and with the load file the sweep.
    for i in range(a.sessions):
        check("random networks", "zdesign", z_record, network_keys(r))
    for i in range(max(1, a.sessions // 5)):
        args = z_record + ["--load", "a.s1p", "--sweep", "sweep.s1p"]
        check("random networks --load", "zdesign", args, network_keys(r, True), {"a.s1p": antenna})
    # A printer that fails: no room at once, or after a few blocks of a size-limited file.
    for i in range(max(1, a.sessions // 5)):
        for program, keys in (("rangecalc", rangecalc_keys(r)), ("zdesign", zdesign_keys(r))):
            blocks = r.choice([0, 1, 2, 3, 5, 8])
            printer = "/dev/full" if blocks == 0 else "p.prn"
            # The records would meet the size limit first: there the last screen tells.
            args = ["--printer", printer, "ULIMIT=%d" % blocks]
            if blocks == 0:
                args += ["--record", "rec"]
            check("printer faults", program, args, keys)

    counts = {}
    differences = []
    intended = []
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count() or 2) as pool:
        outcomes = pool.map(lambda t: compare(a.old, a.new, t[1], t[2], t[3], t[4]), tasks)
        for (kind, program, args, keys, _), d in zip(tasks, outcomes):
            counts[kind] = counts.get(kind, 0) + 1
            if d and ((program, tuple(args)) in INTENDED or d.startswith("intended: ")):
                intended.append(d)
            elif d:
                saved = tempfile.NamedTemporaryFile(prefix="compare-", suffix=".keys", delete=False)
                saved.write(keys)
                saved.close()
                differences.append("%s (keys in %s)" % (d, saved.name))
    total = sum(counts.values())
    for kind, n in counts.items():
        print("%-24s %d" % (kind, n))
    print("%-24s %d compared, %d differ" % ("all", total, len(differences)))
    reasons = {}
    for d in intended:
        reason = d if d.startswith("intended: ") else "intended: " + d
        reasons[reason] = reasons.get(reason, 0) + 1
    for reason, n in sorted(reasons.items()):
        print("%s (%d)" % (reason, n))
    for d in differences[: a.show]:
        print(d)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
