"""The band optimiser against scipy's differential evolution.

    match_band_peer.py MATCH_DRIVER FILE AT_MHZ F1:F2 [FILE AT_MHZ F1:F2 ...]

A FILE of the form skrf:NAME is the file NAME of scikit-rf's own data (its measured examples).
For each load file (read here by scikit-rf: port 1, port 2 ended in its reference), the driver
solves at AT_MHZ over the file's frequencies from F1 to F2 MHz. For each exact solution, scipy's
differential evolution minimises the worst VSWR over the same frequencies, moving the same values
(their logarithms) inside the same ranges the driver names for it, the element kinds fixed. For
each kind of network (its sections' kinds in order), the best the driver lists must be at most
1 % above the best scipy finds. The driver's band VSWR of every solution is checked against the
network built from its printed values out of scikit-rf's elements.

Prints a line per kind of network (the driver's worst VSWR, scipy's, scipy's time) and the
driver's time for the whole solve, and exits 1 on any failure. The first file is solved once more
with E24 values: each capacitor and inductor must be one, and the band VSWR that of the values.
"""
import math
import os
import sys
import time

import numpy
from scipy.optimize import differential_evolution

from match_peers import (PI_SINGLE, input_impedance, reflection, run_driver, skrf, vswr)

failures = []


def fail(text):
    failures.append(text)
    print("FAIL " + text)


def band_of(path, low, high):
    """The file's frequencies in MHz inside the band and the loads there, as singles."""
    network = skrf.Network(path)
    f = network.f / 1e6
    z0 = network.z0[:, 0].real
    s11 = network.s[:, 0, 0]
    z = z0 * (1 + s11) / (1 - s11)
    keep = (f >= low) & (f <= high)
    z = z[keep]
    return f[keep], (z.real.astype(numpy.float32).astype(float) +
                     1j * z.imag.astype(numpy.float32).astype(float))


def signature(solution):
    return tuple((s["choice"], s["stub_type"]) for s in solution["sections"])


def through(sections, values, loads, f, z0):
    """The impedance into `sections` with the free `values` put in, vectorised over the band.
    The formulas are the textbook ones with the design's conventions, written here apart from the
    solver (checked against scikit-rf at the end)."""
    w = 2 * PI_SINGLE * f
    z = loads.copy()
    for s, (value, line_z0) in zip(sections, values):
        choice = s["choice"]
        if choice == 1:
            z = z - 1j / (w * value * 1e-6)
        elif choice == 2:
            z = z + 1j * w * value
        elif choice == 6:
            z = z / (1 + 1j * w * value * 1e-6 * z)
        elif choice == 7:
            z = z * (1j * w * value) / (z + 1j * w * value)
        else:
            theta = value * 1.2 * f / 39.37 * PI_SINGLE / 180
            if choice == 5:
                t = numpy.tan(theta)
                z = line_z0 * (z + 1j * line_z0 * t) / (line_z0 + 1j * z * t)
            else:
                angle = theta if s["stub_type"] == "S" else theta + PI_SINGLE / 2
                x = line_z0 * numpy.tan(angle)
                z = z * (1j * x) / (z + 1j * x)
    return z


def scipy_best(solution, f, loads, z0):
    """Differential evolution over the solution's free values; (worst VSWR, seconds)."""
    sections = solution["sections"]
    free = solution["free"]
    base = [[s["cap_pf"] if s["choice"] in (1, 6) else
             s["ind_uh"] if s["choice"] in (2, 7) else s["length_in"], s["line_z0"]]
            for s in sections]
    bounds = [(math.log(v["low"]), math.log(v["high"])) for v in free]

    def values_of(x):
        values = [list(b) for b in base]
        for k, v in enumerate(free):
            values[v["section"]][1 if v["what"] == "line_z0" else 0] = math.exp(x[k])
        return values

    def cost(x):
        gamma = reflection(through(sections, values_of(x), loads, f, z0), z0)
        return float(numpy.max(vswr(gamma)))

    start = time.perf_counter()
    result = differential_evolution(cost, bounds, seed=7, tol=1e-10, maxiter=1000, popsize=20,
                                    polish=True)
    return result.fun, time.perf_counter() - start


def check(driver, path, at, band, *options):
    """Compares the driver with scipy on one file; returns the driver's time, scipy's and the
    rows (kind of network, the driver's worst VSWR, scipy's)."""
    if path.startswith("skrf:"):
        path = os.path.join(os.path.dirname(skrf.__file__), "data", path[len("skrf:"):])
    low, high = (float(v) for v in band.split(":"))
    f, loads = band_of(path, low, high)
    z0 = 50.0
    answer = run_driver(driver, "--load", path, "--at", at, "--band", band, *options)
    name = "%s at %s MHz over %s" % (path.split("/")[-1], at, band)
    if answer["band_points"] != len(f):
        fail("%s: the driver took %d points, scikit-rf reads %d" % (name, answer["band_points"],
                                                                   len(f)))
    ours, theirs = {}, {}
    scipy_seconds = 0.0
    for s in answer["ranked"]:
        # The driver's band VSWR is that of its printed values (scikit-rf's cascade).
        built = numpy.max(vswr(reflection(input_impedance(s["sections"], loads, f, z0), z0)))
        if not abs(built - s["band_vswr"]) <= 1e-5 * built:
            fail("%s: %s %s band VSWR %g, scikit-rf %g" % (name, s["topology"],
                                                           [t["text"] for t in s["sections"]],
                                                           s["band_vswr"], built))
        key = signature(s)
        ours[key] = min(ours.get(key, math.inf), s["band_vswr"])
        if not s["tuned"]:
            best, seconds = scipy_best(s, f, loads, z0)
            scipy_seconds += seconds
            theirs[key] = min(theirs.get(key, math.inf), best)
    rows = []
    for key, best in sorted(theirs.items(), key=lambda kv: kv[1]):
        words = " ".join("%d%s" % (c, t) for c, t in key)
        verdict = "ok" if ours[key] <= best * 1.01 else "WORSE"
        rows.append((words, ours[key], best))
        print("%-28s %-10s ours %.5f  scipy %.5f  %s" % (name[:28], words, ours[key], best,
                                                         verdict))
        if verdict != "ok":
            fail("%s: %s ours %g, more than 1 %% above scipy's %g" % (name, words, ours[key],
                                                                      best))
    print("%s: %d points; the driver's whole solve %.3f s, scipy's evolutions %.3f s" %
          (name, len(f), answer["seconds"], scipy_seconds))
    return answer["seconds"], scipy_seconds, rows


E24 = [10, 11, 12, 13, 15, 16, 18, 20, 22, 24, 27, 30, 33, 36, 39, 43, 47, 51, 56, 62, 68, 75,
       82, 91]


def is_e24(value):
    """Whether the single `value` is an E24 value times a power of ten."""
    digits = value / 10 ** (math.floor(math.log10(value)) - 1)
    return any(abs(digits - d) <= 1e-5 * d for d in E24 + [100])


def check_series(driver, path, at, band):
    """With --values E24: every capacitor and inductor an E24 value, and the band VSWR that of
    the printed values."""
    low, high = (float(v) for v in band.split(":"))
    f, loads = band_of(path, low, high)
    answer = run_driver(driver, "--load", path, "--at", at, "--band", band, "--values", "E24")
    if not answer["ranked"]:
        fail("E24: no solutions")
    for s in answer["ranked"]:
        texts = [t["text"] for t in s["sections"]]
        for t in s["sections"]:
            value = t["cap_pf"] if t["choice"] in (1, 6) else t["ind_uh"]
            if t["choice"] in (1, 2, 6, 7) and not is_e24(value):
                fail("E24: %s is not an E24 value" % t["text"])
        built = numpy.max(vswr(reflection(input_impedance(s["sections"], loads, f, 50.0), 50.0)))
        if not abs(built - s["band_vswr"]) <= 1e-5 * built:
            fail("E24: %s band VSWR %g, scikit-rf %g" % (texts, s["band_vswr"], built))
    print("E24 over %s: %d solutions, the best %.5f" % (band, len(answer["ranked"]),
                                                     answer["ranked"][0]["band_vswr"]))


def main():
    driver = sys.argv[1]
    rest = sys.argv[2:]
    for i in range(0, len(rest), 3):
        check(driver, rest[i], rest[i + 1], rest[i + 2])
    check_series(driver, rest[0], rest[1], rest[2])
    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)


if __name__ == "__main__":
    main()
