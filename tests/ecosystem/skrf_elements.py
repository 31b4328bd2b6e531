"""Builds matching networks out of scikit-rf's own elements and compares each with a two-port
Touchstone file: prints "MAXDIFF d" for each, the largest difference of an S-parameter over
every frequency of its file.

    skrf_elements.py NETWORK.s2p KIND:V1,V2,... [KIND:...] [/ NETWORK.s2p KIND:... ...]

The elements are listed from port 1 (the source) to port 2 (the load), each with the values the
design's dialog asks, in its units (pF, uH, ohms, inches):

    series_c:C  series_l:L  series_lc:C,L  series_parallel_lc:C,L  line:Z0,VF,LENGTH
    shunt_c:C   shunt_l:L   shunt_lc:C,L   shunt_parallel_lc:C,L   open_stub:Z0,VF,LENGTH
    short_stub:Z0,VF,LENGTH  transformer:RATIO  series_r:R  shunt_r:R

The design takes pi as the single 3.141593 in its reactances and electrical lengths; the elements
here are given the values that make scikit-rf's exact pi come out the same (a capacitance or an
inductance scaled by 3.141593 / pi, an electrical length likewise), so that what is compared is
the network, not the constant. The transformer, which scikit-rf has no element for, is the ideal
transformer of impedance ratio n: S11 = (n - 1) / (n + 1), S21 = S12 = 2 sqrt(n) / (n + 1).

Run with Debian's own /usr/bin/python3 (see skrf_peer.py for the numpy alias).
"""
import sys

import numpy

if not hasattr(numpy, "complex"):
    numpy.complex = complex

import skrf  # noqa: E402

PI_SINGLE = float(numpy.float32(3.141593))
SCALE = PI_SINGLE / numpy.pi


def electrical_radians(freq_mhz, vf, length_in):
    degrees = length_in * 1.2 * freq_mhz / 39.37 / vf
    return degrees * PI_SINGLE / 180


def line_of(freq, z0, zc, radians):
    """A lossless line of impedance zc and the given electrical lengths, against z0."""
    media = skrf.media.DefinedGammaZ0(frequency=freq, z0=zc, gamma=1j * radians, Z0=zc)
    line = media.line(1, "m")
    line.renormalize(z0)
    return line


def stub_of(freq, z0, zc, radians, end):
    """A stub across the line: a line of zc ended in a short or an open, against z0."""
    media = skrf.media.DefinedGammaZ0(frequency=freq, z0=zc, gamma=1j * radians, Z0=zc)
    one_port = media.line(1, "m") ** (media.short() if end == "short" else media.open())
    return skrf.media.DefinedGammaZ0(frequency=freq, z0=z0).shunt(one_port)


def transformer_of(freq, z0, n):
    s = numpy.zeros((len(freq), 2, 2), dtype=complex)
    root = numpy.sqrt(complex(n))
    s[:, 0, 0] = (n - 1) / (n + 1)
    s[:, 1, 1] = (1 - n) / (1 + n)
    s[:, 0, 1] = s[:, 1, 0] = 2 * root / (n + 1)
    return skrf.Network(frequency=freq, s=s, z0=z0)


def element(freq, z0, kind, values):
    media = skrf.media.DefinedGammaZ0(frequency=freq, z0=z0)
    mhz = freq.f / 1e6
    c = values[0] * 1e-12 * SCALE if values else 0
    l_ = values[-1] * 1e-6 * SCALE if values else 0
    if kind == "series_c":
        return media.capacitor(c)
    if kind == "series_l":
        return media.inductor(values[0] * 1e-6 * SCALE)
    if kind == "series_lc":
        return media.inductor(l_) ** media.capacitor(c)
    if kind == "series_parallel_lc":
        both = media.capacitor(c)
        both.y = media.capacitor(c).y + media.inductor(l_).y
        return both
    if kind == "shunt_c":
        return media.shunt_capacitor(c)
    if kind == "shunt_l":
        return media.shunt_inductor(values[0] * 1e-6 * SCALE)
    if kind == "shunt_lc":
        return media.shunt(media.inductor(l_) ** media.capacitor(c) ** media.short())
    if kind == "shunt_parallel_lc":
        return media.shunt_capacitor(c) ** media.shunt_inductor(l_)
    if kind == "line":
        zc, vf, length = values
        return line_of(freq, z0, zc, electrical_radians(mhz, vf, length))
    if kind in ("open_stub", "short_stub"):
        zc, vf, length = values
        radians = electrical_radians(mhz, vf, length)
        if kind == "open_stub":
            # The design's open stub is tan(t + 90 degrees) with 90 degrees turned by its pi.
            radians = radians + (PI_SINGLE - numpy.pi) / 2
        return stub_of(freq, z0, zc, radians, "open" if kind == "open_stub" else "short")
    if kind == "transformer":
        return transformer_of(freq, z0, values[0])
    if kind == "series_r":
        return media.resistor(values[0])
    if kind == "shunt_r":
        return media.shunt(media.resistor(values[0]) ** media.short())
    raise SystemExit("unknown element " + kind)


def difference(path, elements):
    ours = skrf.Network(path)
    z0 = float(ours.z0[0, 0].real)
    network = None
    for described in elements:
        kind, _, text = described.partition(":")
        values = [float(v) for v in text.split(",")] if text else []
        part = element(ours.frequency, z0, kind, values)
        network = part if network is None else network ** part
    return numpy.max(numpy.abs(network.s - ours.s))


def main():
    group = []
    for word in sys.argv[1:] + ["/"]:
        if word != "/":
            group.append(word)
            continue
        print("MAXDIFF %s %.17g" % (group[0], difference(group[0], group[1:])))
        group = []


main()
