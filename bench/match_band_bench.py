#!/usr/bin/python3
"""The band optimiser's time and result against scipy's differential evolution over a sweep of
1,001 frequencies: the 2 m dipole model of tools/measured_antenna.py from 144 to 148 MHz, matched
at 146 MHz. For each topology, the solver's whole solve (every exact solution tuned) against
scipy's evolutions over the same values and ranges, one per exact solution; and the best worst
VSWR of each.

    bench/match_band_bench.py BUILD_DIR [TOPOLOGY ...]

Run with Debian's own /usr/bin/python3 (python3-scikit-rf, python3-scipy).
"""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "rf"))
sys.path.insert(0, os.path.join(HERE, "..", "tools"))

import measured_antenna  # noqa: E402
from match_band_peer import check  # noqa: E402


def write_sweep(path):
    with open(path, "w") as out:
        out.write("! the dipole model of tools/measured_antenna.py, 1,001 frequencies\n")
        out.write("# MHz S RI R 50\n")
        for i in range(1001):
            f = 144 + 0.004 * i
            z = measured_antenna.impedance(f)
            gamma = (z - 50) / (z + 50)
            out.write("%.3f %.12f %.12f\n" % (f, gamma.real, gamma.imag))


def main():
    driver = os.path.join(sys.argv[1], "tests", "rf", "match_driver")
    topologies = sys.argv[2:] or ["l", "pi", "t", "stub", "qw", "l2"]
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "dipole-1001.s1p")
        write_sweep(path)
        print("%-5s %10s %10s %8s %12s %12s" % ("topo", "ours s", "scipy s", "ratio",
                                                 "ours VSWR", "scipy VSWR"))
        for t in topologies:
            ours_s, scipy_s, rows = check(driver, path, "146", "144:148", "--topology", t)
            ours = min(r[1] for r in rows)
            theirs = min(r[2] for r in rows)
            print("%-5s %10.3f %10.3f %8.1f %12.5f %12.5f" % (t, ours_s, scipy_s,
                                                               scipy_s / ours_s, ours, theirs))


main()
