#!/usr/bin/python3
"""Writes the expected files of the case tests/zdesign/cases/measured-antenna from an independent
computation: the measured dipole of the examples, matched at 146 MHz by 16.76 pF across and
0.04695 uH in series, with --sweep, --network and --trace.

    tools/measured_antenna_case.py build/zdesign/zdesign

  sweep.s1p      the load file's band through both sections, as scikit-rf cascades its own
                 elements with the load file (S against 50 ohms, 15 digits)
  network.s2p    the two sections as scikit-rf's elements make them
  NNNNNN-key.pbm the chart of the third plot: the chart zdesign draws without --trace (recorded
                 by the program named on the command line) with the three traces added as the
                 manual page describes them, each point placed here in double precision at
                 (320 + 217 Re G, 100 - 90 Im G): a dot at every frequency and a dot every third
                 pixel between two; the traces of the first two plots as far as the last chart
                 keeps them (80,9 to 560,191)

The comments are the program's as its manual page gives them; the case compares the numbers to
2e-6, as the program computes in single precision, and not the time after "! WRITTEN".

Run with Debian's own /usr/bin/python3, of which python3-scikit-rf is a module.
"""
import os
import subprocess
import sys
import tempfile

import numpy

if not hasattr(numpy, "complex"):
    numpy.complex = complex

import skrf  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
LOAD = os.path.join(SOURCE, "examples", "measured-antenna.s1p")
CASE = os.path.join(SOURCE, "tests", "zdesign", "cases", "measured-antenna")
KEYS = CASE + ".keys"

PI_SINGLE = float(numpy.float32(3.141593))
SCALE = PI_SINGLE / numpy.pi  # the design's pi in scikit-rf's reactances
C_PF = float(numpy.float32(16.76))
L_UH = float(numpy.float32(0.04695))

HEADING = [
    "! zdesign 1.0.0: {what}",
    "! CHARACTERISTIC IMPEDANCE 50 OHMS",
    "! SECTIONS KEPT, FROM THE LOAD OUTWARD:",
    "!    6 SHUNT  C: 16.76 PF",
    "!    2 SERIES L: 0.04695 UH",
    "! WRITTEN (the time of the run)",
]


def number(v):
    text = "%.15g" % v
    return "0" if text == "-0" else text


def frequency(hz):
    mhz = hz / 1e6
    return ("%.15g" % mhz)


def heading(what):
    return [line.format(what=what) for line in HEADING]


def networks(load):
    media = skrf.media.DefinedGammaZ0(frequency=load.frequency, z0=50)
    shunt_c = media.shunt_capacitor(C_PF * 1e-12 * SCALE)
    series_l = media.inductor(L_UH * 1e-6 * SCALE)
    return media, shunt_c, series_l


def write_sweep(load, shunt_c, series_l):
    through = series_l ** shunt_c ** load
    lines = heading("THE IMPEDANCE LOOKING INTO THE MATCHING NETWORK AT EACH FREQUENCY OF "
                    "measured-antenna.s1p")
    lines.append("# MHZ S RI R 50")
    for f, s in zip(through.f, through.s[:, 0, 0]):
        lines.append("%s %s %s" % (frequency(f), number(s.real), number(s.imag)))
    with open(os.path.join(CASE, "sweep.s1p"), "w") as out:
        out.write("\n".join(lines) + "\n")


def write_network(shunt_c, series_l):
    two_port = series_l ** shunt_c
    lines = heading("THE MATCHING NETWORK AS A TWO-PORT, PORT 1 TOWARD THE SOURCE, "
                    "PORT 2 TOWARD THE LOAD")
    lines.append("# MHZ S RI R 50")
    for f, s in zip(two_port.f, two_port.s):
        values = [s[0, 0], s[1, 0], s[0, 1], s[1, 1]]
        lines.append(frequency(f) + "".join(
            " %s %s" % (number(v.real), number(v.imag)) for v in values))
    with open(os.path.join(CASE, "network.s2p"), "w") as out:
        out.write("\n".join(lines) + "\n")


def trace_pixels(z):
    """The pixels of one trace through the impedances z, in the order of their frequencies."""
    g = (z - 50) / (z + 50)
    x = 320 + 217 * g.real
    y = 100 - 90 * g.imag
    pixels = set()
    for k in range(len(z)):
        pixels.add((round(x[k]), round(y[k])))
        if k == 0:
            continue
        n = max(abs(round(x[k]) - round(x[k - 1])), abs(round(y[k]) - round(y[k - 1])))
        if n > 640:
            continue
        for step in range(3, n, 3):
            t = step / n
            pixels.add((round(x[k - 1] + (x[k] - x[k - 1]) * t),
                        round(y[k - 1] + (y[k] - y[k - 1]) * t)))
    return pixels


def read_pbm(path):
    with open(path, "rb") as f:
        data = f.read()
    header = b"P4\n640 200\n"
    assert data.startswith(header), path
    bits = numpy.unpackbits(numpy.frombuffer(data[len(header):], dtype=numpy.uint8))
    return bits.reshape(200, 640)


def write_pbm(path, bitmap):
    with open(path, "wb") as f:
        f.write(b"P4\n640 200\n" + numpy.packbits(bitmap.reshape(-1)).tobytes())


def recorded_charts(zdesign):
    """The program's own charts without --trace: the key waits on the graphics screen."""
    record = tempfile.mkdtemp()
    with open(KEYS, "rb") as keys:
        subprocess.run([zdesign, "--load", LOAD, "--load-at", "144,146,148", "--record", record],
                       stdin=keys, stdout=subprocess.DEVNULL, check=True)
    return sorted(os.path.join(record, name) for name in os.listdir(record)
                  if name.endswith("-key.pbm"))


def write_chart(zdesign, load, shunt_c, series_l):
    charts = recorded_charts(zdesign)
    assert len(charts) == 3, charts
    # The impedances as the load entry stores them, singles.
    single = load.z[:, 0, 0].real.astype(numpy.float32) + 1j * load.z[:, 0, 0].imag.astype(
        numpy.float32)
    stored = skrf.Network(frequency=load.frequency, s=((single - 50) / (single + 50)).reshape(-1, 1, 1),
                          z0=50)
    bands = [stored, shunt_c ** stored, series_l ** shunt_c ** stored]
    bitmap = read_pbm(charts[2])
    for p, band in enumerate(bands):
        for (x, y) in trace_pixels(band.z[:, 0, 0]):
            on_screen = 0 <= x < 640 and 0 <= y < 200 and not (y < 8 and x < 632)
            kept = 80 <= x <= 560 and 9 <= y <= 191
            if (p == 2 and on_screen) or kept:
                bitmap[y, x] = 1
    write_pbm(os.path.join(CASE, os.path.basename(charts[2])), bitmap)


def main():
    zdesign = os.path.abspath(sys.argv[1])
    load = skrf.Network(LOAD)
    _, shunt_c, series_l = networks(load)
    write_sweep(load, shunt_c, series_l)
    write_network(shunt_c, series_l)
    write_chart(zdesign, load, shunt_c, series_l)


main()
