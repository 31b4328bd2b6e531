#!/usr/bin/env python3
"""Writes examples/measured-antenna.s1p: the reflection coefficient a network analyser would show
at the feed of a 2-metre half-wave dipole cut a little long, modelled as a series resonant circuit
whose radiation resistance rises with the square of the frequency.

  R(f) = 68 (f / f0)^2,  X(f) = 68 Q (f / f0 - f0 / f),  f0 = 143 MHz, Q = 12

from 130 to 160 MHz in steps of 1 MHz, as S11 against 50 ohms in magnitude and angle.
"""
import cmath
import math
import sys

F0_MHZ = 143.0
R0_OHMS = 68.0
Q = 12.0
Z0_OHMS = 50.0


def impedance(f_mhz):
    ratio = f_mhz / F0_MHZ
    return complex(R0_OHMS * ratio * ratio, R0_OHMS * Q * (ratio - 1.0 / ratio))


def main(out):
    out.write("! 2 m half-wave dipole at its feed point, S11 against 50 ohms\n")
    out.write("! (a model, not a measurement: tools/measured_antenna.py writes this file)\n")
    out.write("# MHz S MA R 50\n")
    for f_mhz in range(130, 161):
        z = impedance(float(f_mhz))
        gamma = (z - Z0_OHMS) / (z + Z0_OHMS)
        out.write("%d %.6f %.3f\n" % (f_mhz, abs(gamma), math.degrees(cmath.phase(gamma))))


if __name__ == "__main__":
    main(sys.stdout)
