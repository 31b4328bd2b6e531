"""Reads Touchstone files with scikit-rf and prints, for port 1 at every frequency, two lines:
"Z", the file, the frequency in Hz, the resistance and the reactance in ohms; and "Q", the file,
the frequency in Hz, the VSWR and the return loss in dB, both as scikit-rf computes them (s_vswr,
and s_db negated). Readers take the lines of the tag they want. (The module itself may print a
note of its own on standard output first.) An argument "A.s2p**B.s1p" is the two-port A cascaded
with B on its port 2, as scikit-rf cascades them.

Run with Debian's own /usr/bin/python3, of which python3-scikit-rf is a module. Debian's
scikit-rf 0.15 still names numpy.complex, which numpy 1.24 no longer has; the alias is put back
before it is imported.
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
    # Port 1 as a one-port, the other port (where there is one) ended in its reference.
    port1 = whole.s11
    for f, z in zip(port1.f, port1.z[:, 0, 0]):
        print("Z %s %.17g %.17g %.17g" % (path, f, z.real, z.imag))
    for f, vswr, db in zip(port1.f, port1.s_vswr[:, 0, 0], port1.s_db[:, 0, 0]):
        print("Q %s %.17g %.17g %.17g" % (path, f, vswr, -db))
