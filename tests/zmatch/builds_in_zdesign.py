#!/usr/bin/env python3
"""zmatch's solutions built by zdesign from the keys zmatch writes.

    builds_in_zdesign.py ZMATCH ZDESIGN SOURCE_DIR

For a seeded random set of typed loads, frequencies and characteristic impedances, every solution
zmatch ranks is written as keys (--keys, --pick N), replayed by zdesign with --record, and the
iteration table of the last section kept is read from the recorded screen: at the frequency the
solution is exact at, |R - z0| and |X| are each at most 0.5 % of z0 (the dialog's single precision
and three decimals); with a value series the VSWR of that table is the one zmatch reported. With the
measured antenna of the examples and a band, zdesign's --sweep of each built design is read by
scikit-rf, and its worst VSWR over the band is the one zmatch reported, to three digits.
"""

import json
import math
import os
import random
import subprocess
import sys
import tempfile

import skrf

ZMATCH, ZDESIGN, SOURCE = (os.path.abspath(p) for p in sys.argv[1:4])
HEADING = "     FREQ (MHZ)        RS (OHMS)       XS (OHMS)"
failures = []
built = []  # every solution built, for the closing count


def zmatch_json(args):
    p = subprocess.run([ZMATCH, *args, "--json"], capture_output=True, text=True)
    if p.returncode != 0:
        raise SystemExit("zmatch %s: status %d: %s" % (args, p.returncode, p.stderr))
    return [s for s in json.loads(p.stdout) if s["rank"] is not None]


def write_keys(args, rank, path):
    p = subprocess.run([ZMATCH, *args, "--keys", path, "--pick", str(rank)], capture_output=True,
                       text=True)
    if p.returncode != 0:
        raise SystemExit("zmatch --pick %d: status %d: %s" % (rank, p.returncode, p.stderr))


def last_table(record_dir):
    """The rows (frequency, R, X) of the last section's iteration table on the recorded screens."""
    screens = sorted(n for n in os.listdir(record_dir) if n.endswith(".txt"))
    for name in reversed(screens):
        with open(os.path.join(record_dir, name)) as f:
            rows = f.read().split("\n")
        if len(rows) > 7 and rows[0].startswith("ADD ") and rows[5] == HEADING:
            table = []
            for row in rows[7:17]:
                if len(row) < 45 or row[4:13].strip() == "":
                    break
                table.append(tuple(float(row[a:b]) for a, b in ((4, 13), (20, 29), (36, 45))))
            return table
    return None


def build(keys, extra, work):
    record = os.path.join(work, "rec")
    os.mkdir(record)
    p = subprocess.run([ZDESIGN, "--keys", keys, "--record", record, *extra],
                       stdin=subprocess.DEVNULL, capture_output=True, text=True, cwd=work)
    # The keys end at the section menu, where the scripted keyboard then ends.
    if p.returncode != 3 or "input ended" not in p.stderr:
        raise SystemExit("zdesign %s: status %d: %s" % (extra, p.returncode, p.stderr))
    return last_table(record)


def vswr_of(r, x, z0):
    g = abs(complex(r - z0, x) / complex(r + z0, x))
    return (1 + g) / (1 - g) if g < 1 else math.inf


def check_typed(case, args, z0):
    for s in zmatch_json(args):
        with tempfile.TemporaryDirectory() as work:
            keys = os.path.join(work, "match.keys")
            write_keys(args, s["rank"], keys)
            table = build(keys, [], work)
            built.append(case)
        where = "%s rank %d (%s)" % (case, s["rank"], s["topology"])
        if not table:
            failures.append(where + ": no iteration table recorded")
            continue
        for (f, r, x), at in zip(table, s["vswr"]):
            if abs(f - at["freq_mhz"]) > 0.0005 + 1e-6 * f:
                failures.append("%s: table frequency %g for %g" % (where, f, at["freq_mhz"]))
            exact = abs(at["freq_mhz"] - s["exact_at_mhz"]) < 1e-9 and not s["tuned"]
            if exact and "--values" not in args and (abs(r - z0) > 0.005 * z0 or abs(x) > 0.005 * z0):
                failures.append("%s: %g + j%g at %g MHz, not %g ohms" % (where, r, x, f, z0))
            if "--values" in args and at["vswr"] is not None and at["vswr"] < 3:
                # The table's three decimals allow a small difference only.
                got = vswr_of(r, x, z0)
                if abs(got - at["vswr"]) > 0.005 * at["vswr"]:
                    failures.append("%s: table VSWR %.5f, zmatch said %.5f" % (where, got, at["vswr"]))


def check_band():
    antenna = os.path.join(SOURCE, "examples", "measured-antenna.s1p")
    args = ["--load", antenna, "--at", "146", "--band", "144:148"]
    solutions = zmatch_json(args)
    for s in solutions:
        with tempfile.TemporaryDirectory() as work:
            keys = os.path.join(work, "match.keys")
            write_keys(args, s["rank"], keys)
            build(keys, ["--load", antenna, "--load-at", "146", "--sweep", "sweep.s1p"], work)
            built.append("antenna")
            sweep = skrf.Network(os.path.join(work, "sweep.s1p"))
        f = sweep.f / 1e6
        inside = (f >= 144 - 1e-9) & (f <= 148 + 1e-9)
        worst = float(sweep.s_vswr[inside, 0, 0].max())
        said = s["band_vswr"]
        if said is None or abs(worst - said) > 0.0005 * said:
            failures.append("antenna rank %d (%s): sweep's worst band VSWR %.5f, zmatch said %s"
                            % (s["rank"], s["topology"], worst, said))
    return len(solutions)


def main():
    rng = random.Random(20270103)
    loads = [(25, -30, 14.2, 50), (100, 0, 146, 50), (12.5, 0, 7.1, 50), (50, 80, 435, 50),
             (0.5, 3, 3.6, 50), (2000, -1500, 28, 75)]
    for _ in range(14):
        r = math.exp(rng.uniform(math.log(2), math.log(2000)))
        x = rng.uniform(-3, 3) * r
        f = math.exp(rng.uniform(math.log(1.8), math.log(2000)))
        loads.append((round(r, 3), round(x, 3), round(f, 4), rng.choice([50, 75, 300])))
    for r, x, f, z0 in loads:
        base = ["--z", "%g,%g" % (r, x), "--at", "%g" % f, "--z0", str(z0)]
        check_typed("%g%+gj at %g MHz, z0 %g" % (r, x, f, z0), base, z0)
    for series in ("E12", "E96"):
        r, x, f, z0 = loads[0]
        check_typed("E series %s" % series,
                    ["--z", "%g,%g" % (r, x), "--at", "%g" % f, "--values", series], z0)
    check_band()
    if failures:
        print("\n".join(failures[:40]))
        print("%d failures" % len(failures))
        sys.exit(1)
    print("zmatch: %d solutions of %d loads built by zdesign as reported" % (len(built), len(loads)))


main()
