#!/usr/bin/python3
"""scikit-rf doing what `zdesign --load IN --sweep --network` does for the band, once:

    band_skrf.py IN.s2p SWEEP_DIR SECTION...

reads IN (port 1 with port 2 in its reference as the load), cascades SECTION ("C:pF" a shunt
capacitor, "L:uH" a series inductor, from the load outward) into a two-port with port 1 toward the
source, and writes the band through it and the two-port to SWEEP_DIR as Touchstone files in RI.
Prints the seconds the import of skrf took, for the bench to state."""
import os
import sys
import time

start = time.perf_counter()
import numpy  # noqa: E402

# scikit-rf 0.15 still names numpy.complex, which numpy 1.24 no longer has.
if not hasattr(numpy, "complex"):
    numpy.complex = complex
import skrf  # noqa: E402

imported = time.perf_counter() - start


def main():
    source, out, sections = sys.argv[1], sys.argv[2], sys.argv[3:]
    network = skrf.Network(source)
    load = network.s11
    media = skrf.media.DefinedGammaZ0(frequency=network.frequency, z0=50)
    parts = []
    for section in sections:
        kind, value = section.split(":")
        if kind == "C":
            parts.append(media.shunt_capacitor(float(value) * 1e-12))
        else:
            parts.append(media.inductor(float(value) * 1e-6))
    # The last section kept stands at port 1.
    two_port = skrf.cascade_list(list(reversed(parts)))
    sweep = two_port ** load
    two_port.write_touchstone(os.path.join(out, "network"), form="ri")
    sweep.write_touchstone(os.path.join(out, "sweep"), form="ri")
    print("import %.3f" % imported)


main()
