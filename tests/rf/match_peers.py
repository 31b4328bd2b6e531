"""What the Python peers of the matching solver share: running the test driver, turning its
sections back into reactances, susceptances and electrical lengths, and building its networks
out of scikit-rf's own elements.

The design's conventions: pi is the single 3.141593 in reactances and electrical lengths; a line
of L inches at f MHz is L 1.2 f / 39.37 degrees (velocity factor 1); an open stub is
z tan(degrees + 90). scikit-rf's elements are given the values that make its exact pi come out the
same (a capacitance or an inductance scaled by 3.141593 / pi, an electrical length likewise), so
that what is compared is the network, not the constant.

Run with Debian's own /usr/bin/python3, of which python3-scikit-rf and python3-scipy are modules.
Debian's scikit-rf 0.15 still names numpy.complex, which numpy 1.24 no longer has; the alias is
put back before it is imported.
"""
import json
import math
import subprocess

import numpy

if not hasattr(numpy, "complex"):
    numpy.complex = complex

import skrf  # noqa: E402

PI_SINGLE = float(numpy.float32(3.141593))
SCALE = PI_SINGLE / math.pi


def run_driver(driver, *args):
    """The driver's answer for the options `args`, as parsed JSON."""
    out = subprocess.run([driver, *args], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def degrees_of(section, freq_mhz):
    return section["length_in"] * 1.2 * freq_mhz / 39.37 / section["vel_factor"]


def radians_of(section, freq_mhz):
    """The electrical length, as the true radians of the section's effect (for an open stub, the
    length whose -z cot is its reactance)."""
    radians = degrees_of(section, freq_mhz) * PI_SINGLE / 180
    if section["choice"] == 10 and section["stub_type"] == "O":
        radians += (PI_SINGLE - math.pi) / 2
    return radians


def series_x(section, freq_mhz):
    """The reactance of a series C or L, ohms."""
    w = 2 * PI_SINGLE * freq_mhz
    if section["choice"] == 1:
        return -1 / (w * section["cap_pf"] * 1e-6)
    return w * section["ind_uh"]


def shunt_b(section, freq_mhz):
    """The susceptance of a shunt C or L, siemens."""
    w = 2 * PI_SINGLE * freq_mhz
    if section["choice"] == 6:
        return w * section["cap_pf"] * 1e-6
    return -1 / (w * section["ind_uh"])


def lumped_values(solution):
    """A lumped network as ("s", X) and ("p", B) pairs from the load outward."""
    f = solution["exact_at_mhz"]
    return [("s", series_x(s, f)) if s["choice"] in (1, 2) else ("p", shunt_b(s, f))
            for s in solution["sections"]]


def frequency_of(freq_mhz):
    return skrf.Frequency.from_f(numpy.atleast_1d(numpy.asarray(freq_mhz, dtype=float)) * 1e6,
                                 unit="hz")


def element(freq, z0, section):
    """One section as scikit-rf's two-port, against z0."""
    media = skrf.media.DefinedGammaZ0(frequency=freq, z0=z0)
    choice = section["choice"]
    if choice == 1:
        return media.capacitor(section["cap_pf"] * 1e-12 * SCALE)
    if choice == 2:
        return media.inductor(section["ind_uh"] * 1e-6 * SCALE)
    if choice == 6:
        return media.shunt_capacitor(section["cap_pf"] * 1e-12 * SCALE)
    if choice == 7:
        return media.shunt_inductor(section["ind_uh"] * 1e-6 * SCALE)
    zc = section["line_z0"]
    radians = numpy.array([radians_of(section, f) for f in freq.f / 1e6])
    line_media = skrf.media.DefinedGammaZ0(frequency=freq, z0=zc, gamma=1j * radians, Z0=zc)
    if choice == 5:
        line = line_media.line(1, "m")
        line.renormalize(z0)
        return line
    end = line_media.short() if section["stub_type"] == "S" else line_media.open()
    return media.shunt(line_media.line(1, "m") ** end)


def input_impedance(sections, loads_ohms, freq_mhz, z0, count=None):
    """The impedance looking into the first `count` sections (all of them by default) with the
    loads beyond them, at each frequency, by scikit-rf's cascade."""
    freq = frequency_of(freq_mhz)
    media = skrf.media.DefinedGammaZ0(frequency=freq, z0=z0)
    loads = numpy.atleast_1d(numpy.asarray(loads_ohms, dtype=complex))
    network = media.load((loads - z0) / (loads + z0))
    for section in sections[: len(sections) if count is None else count]:
        network = element(freq, z0, section) ** network
    return network.z[:, 0, 0]


def reflection(z, z0):
    return numpy.abs((z - z0) / (z + z0))


def vswr(gamma):
    gamma = numpy.asarray(gamma)
    return numpy.where(gamma < 1, (1 + gamma) / (1 - numpy.minimum(gamma, 1 - 1e-300)), numpy.inf)
