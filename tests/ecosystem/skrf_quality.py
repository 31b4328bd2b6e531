"""Reads Touchstone files with scikit-rf and prints how well port 1 is matched at every
frequency, one line each: "Q", the file, the frequency in Hz, the VSWR and the return loss in dB,
both as scikit-rf computes them (s_vswr, and s_db negated). An argument "A.s2p**B.s1p" is the
two-port A cascaded with B on its port 2.

Run with Debian's own /usr/bin/python3 (see skrf_peer.py for the numpy alias).
"""
import sys

import numpy

if not hasattr(numpy, "complex"):
    numpy.complex = complex

import skrf  # noqa: E402

for path in sys.argv[1:]:
    networks = [skrf.Network(part) for part in path.split("**")]
    whole = networks[0]
    for n in networks[1:]:
        whole = whole ** n
    port1 = whole.s11
    for f, vswr, db in zip(port1.f, port1.s_vswr[:, 0, 0], port1.s_db[:, 0, 0]):
        print("Q %s %.17g %.17g %.17g" % (path, f, vswr, -db))
