"""The matching solver's exact networks against textbook closed forms and scikit-rf.

    match_closed_forms.py MATCH_DRIVER

For a table of loads (inside and outside the 1 + jx circle, real loads above and below z0, 0.1 ohm
and 10 kohm, strongly reactive), at two frequencies and line impedances:

* every network the driver gives, built from its printed values out of scikit-rf's elements,
  matches the load to z0 (|Gamma| below 1e-5, the singles' rounding);
* the L networks are Pozar's two forms (Microwave Engineering, section 5.1), the single stubs his
  shunt-stub solutions (section 5.2), the quarter wave the line to the nearer extreme of the
  standing wave and a line of sqrt(z0 R) there; pi and T networks of real loads are the two halves
  through the virtual resistance R_high / (Q^2 + 1) or R_low (Q^2 + 1) (Bowick, RF Circuit
  Design, chapter 4), with the default Q the least plus one; their loaded Q is that Q;
* the two L networks of l2 pass through the geometric mean of z0 and the load's resistance.

Prints one line per failure and exits 1 when there is any.
"""
import cmath
import math
import sys

from match_peers import (PI_SINGLE, degrees_of, input_impedance, lumped_values, radians_of,
                         reflection, run_driver)

LOADS = [
    (200, 0), (10000, 0), (150, -80), (5000, 3000),  # R above z0: inside the 1 + jx circle
    (20, 0), (0.1, 0), (0.1, 5), (10, 2),  # inside the 1 + jb circle
    (20, 40), (30, -45),  # outside both circles
    (5, 300), (2, -150), (400, -900),  # strongly reactive
    (50, 30),  # on the 1 + jx circle
]
SETTINGS = [(146.0, 50.0), (14.2, 75.0)]
failures = []


def fail(text):
    failures.append(text)
    print("FAIL " + text)


def close(a, b, scale, tol=2e-5):
    return abs(a - b) <= tol * (abs(b) + scale)


def match_sets(name, found, expected, scales):
    """Each expected network (a tuple of numbers) found once, and nothing else."""
    left = list(found)
    for e in expected:
        hit = next((f for f in left if len(f) == len(e) and
                    all(fk == ek if isinstance(ek, str) else close(fk, ek, sc)
                        for fk, ek, sc in zip(f, e, scales(e)))), None)
        if hit is None:
            fail("%s: expected %s, found %s" % (name, e, found))
        else:
            left.remove(hit)
    for f in left:
        fail("%s: unexpected %s (expected %s)" % (name, f, expected))


def pozar_l(r, x, z0):
    """Pozar's L networks as (kind, value) lists from the load: ('p', B) and ('s', X)."""
    nets = []
    if r * r + x * x - z0 * r >= 0:  # shunt element at the load (his R_L > Z0 form)
        root = math.sqrt(r / z0) * math.sqrt(r * r + x * x - z0 * r)
        for sign in (1, -1):
            b = (x + sign * root) / (r * r + x * x)
            if abs(b) < 1e-12 / z0:
                nets.append([("s", -x)])
                continue
            xs = 1 / b + x * z0 / r - z0 / (b * r)
            nets.append([("p", b)] + ([("s", xs)] if abs(xs) > 1e-9 * z0 else []))
    if r <= z0:  # series element at the load
        for sign in (1, -1):
            xs = sign * math.sqrt(r * (z0 - r)) - x
            b = sign * math.sqrt((z0 - r) / r) / z0
            net = ([("s", xs)] if abs(xs) > 1e-9 * z0 else []) + \
                  ([("p", b)] if abs(b) > 1e-9 / z0 else [])
            nets.append(net)
    unique = []
    for n in nets:
        if n and not any(len(u) == len(n) and all(a[0] == b[0] and close(a[1], b[1], 1e-9)
                                                  for a, b in zip(u, n)) for u in unique):
            unique.append(n)
    return unique


def flat(net):
    return tuple(v for pair in net for v in pair)


def scales_of(z0):
    def scales(e):
        return [0 if isinstance(v, str) else (z0 if e[i - 1] == "s" else 1 / z0)
                for i, v in enumerate(e)]
    return scales


def bowick_pi(r, z0, q):
    high = max(r, z0)
    rv = high / (q * q + 1)
    q1, q2 = math.sqrt(r / rv - 1), math.sqrt(z0 / rv - 1)
    nets = []
    for s1 in (1, -1):
        for s2 in (1, -1):
            xs = s1 * q1 * rv + s2 * q2 * rv
            net = ([("p", s1 * q1 / r)] if q1 > 1e-9 else []) + \
                  ([("s", xs)] if abs(xs) > 1e-9 * z0 else []) + \
                  ([("p", s2 * q2 / z0)] if q2 > 1e-9 else [])
            nets.append(net)
    return nets


def bowick_t(r, z0, q):
    rv = min(r, z0) * (q * q + 1)
    q1, q2 = math.sqrt(rv / r - 1), math.sqrt(rv / z0 - 1)
    nets = []
    for s1 in (1, -1):
        for s2 in (1, -1):
            b = s1 * q1 / rv + s2 * q2 / rv
            net = ([("s", s1 * q1 * r)] if q1 > 1e-9 else []) + \
                  ([("p", b)] if abs(b) > 1e-9 / z0 else []) + \
                  ([("s", s2 * q2 * z0)] if q2 > 1e-9 else [])
            nets.append(net)
    return nets


def pozar_stubs(r, x, z0):
    """(beta d, 'O' or 'S', beta l) of Pozar's shunt stubs, in true radians."""
    if abs(r - z0) < 1e-12:
        ts = [-x / (2 * z0), math.inf]  # the second a quarter wave on, where t is infinite
    else:
        root = math.sqrt(r * ((z0 - r) ** 2 + x * x) / z0)
        ts = [(x + root) / (r - z0), (x - root) / (r - z0)]
    out = []
    for t in ts:
        bd = math.atan(t) if t >= 0 else math.pi + math.atan(t)
        if math.isinf(t):
            b = x / (z0 * z0)  # the limit of the quotient below
        else:
            b = (r * r * t - (z0 - x * t) * (x + z0 * t)) / (z0 * (r * r + (x + z0 * t) ** 2))
        y0 = 1 / z0
        open_l = math.atan(-b / y0) % math.pi
        short_l = math.atan(y0 / b) % math.pi
        out.append((bd, "O", open_l))
        out.append((bd, "S", short_l))
    return out


def check_load(driver, r, x, f, z0):
    name = "load %g%+gj at %g MHz, z0 %g" % (r, x, f, z0)
    answer = run_driver(driver, "--z", "%r,%r" % (r, x), "--at", repr(f), "--z0", repr(z0))
    by_topology = {}
    # The values rounded to singles move the match by about their relative precision times the
    # load's VSWR, which lines of many wavelengths on a load of 0.1 ohm make visible.
    load_gamma = reflection(complex(r, x), z0)
    allowed = 1e-5 + 2e-7 * (1 + load_gamma) / (1 - load_gamma)
    for s in answer["ranked"]:
        by_topology.setdefault(s["topology"], []).append(s)
        gamma = reflection(input_impedance(s["sections"], complex(r, x), f, z0), z0)[0]
        if not gamma <= allowed:
            fail("%s: %s %s has |Gamma| %g in scikit-rf" % (name, s["topology"],
                                                            [t["text"] for t in s["sections"]],
                                                            gamma))
    for t in ("l", "pi", "t", "stub", "qw", "l2"):
        if t not in by_topology:
            fail("%s: no %s network (%s)" % (name, t, answer["none"]))
    scales = scales_of(z0)
    match_sets(name + " l", [flat(lumped_values(s)) for s in by_topology.get("l", [])],
               [flat(n) for n in pozar_l(r, x, z0)], scales)
    if x == 0:
        q_pi = math.sqrt(max(r, z0) / min(r, z0) - 1) + 1
        for t, nets in (("pi", bowick_pi(r, z0, q_pi)), ("t", bowick_t(r, z0, q_pi))):
            match_sets(name + " " + t, [flat(lumped_values(s)) for s in by_topology.get(t, [])],
                       [flat(n) for n in nets if n], scales)
            for s in by_topology.get(t, []):
                if len(s["sections"]) == 3 and not close(s["loaded_q"], q_pi, 0, 1e-5):
                    fail("%s %s: loaded Q %g, not %g" % (name, t, s["loaded_q"], q_pi))
    stubs = []
    for s in by_topology.get("stub", []):
        secs = s["sections"]
        bd = radians_of(secs[0], f) if secs[0]["choice"] == 5 else 0.0
        stub = secs[-1]
        stubs.append((bd, stub["stub_type"], radians_of(stub, f)))
    match_sets(name + " stub", stubs, pozar_stubs(r, x, z0), lambda e: [1, 0, 1])
    check_quarter_wave(name, by_topology.get("qw", []), r, x, f, z0)
    check_two_l(name, by_topology.get("l2", []), r, x, f, z0)


def check_quarter_wave(name, found, r, x, f, z0):
    gamma = (complex(r, x) - z0) / (complex(r, x) + z0)
    theta = cmath.phase(gamma) % (2 * math.pi)
    mag = abs(gamma)
    to_max = theta / 2
    to_min = (theta - math.pi) / 2 % math.pi
    if x == 0:
        expected = (0.0, math.sqrt(z0 * r))
    elif to_max <= to_min:
        expected = (to_max, math.sqrt(z0 * z0 * (1 + mag) / (1 - mag)))
    else:
        expected = (to_min, math.sqrt(z0 * z0 * (1 - mag) / (1 + mag)))
    if len(found) != 1:
        fail("%s qw: %d networks" % (name, len(found)))
        return
    secs = found[0]["sections"]
    bd = radians_of(secs[0], f) if len(secs) == 2 else 0.0
    quarter = secs[-1]
    got = (bd, quarter["line_z0"])
    if not (close(got[0], expected[0], 1) and close(got[1], expected[1], 0)):
        fail("%s qw: line %s, expected %s" % (name, got, expected))
    if not close(degrees_of(quarter, f) * PI_SINGLE / 180, math.pi / 2, 0):
        fail("%s qw: the quarter wave is %g degrees" % (name, degrees_of(quarter, f)))


def check_two_l(name, found, r, x, f, z0):
    z = complex(r, x)
    rp = 1 / (1 / z).real
    means = ([math.sqrt(r * z0)] if r < z0 else []) + ([math.sqrt(rp * z0)] if rp > z0 else [])
    if not found:
        fail("%s l2: none" % name)
    for s in found:
        secs = s["sections"]
        # The node between the two halves: after the first half's one or two elements.
        nodes = [input_impedance(secs, z, f, z0, k)[0] for k in range(1, len(secs))]
        if not any(abs(n.imag) <= 1e-4 * abs(n) and any(close(n.real, m, 0, 1e-5) for m in means)
                   for n in nodes):
            fail("%s l2: no node at %s among %s" % (name, means, nodes))


def main():
    driver = sys.argv[1]
    for f, z0 in SETTINGS:
        for r, x in LOADS:
            check_load(driver, float(r), float(x), f, z0)
    # A Q asked: the pi and T of a real load at Q 5.
    answer = run_driver(driver, "--z", "200,0", "--at", "146", "--topology", "pi,t", "--q", "5")
    for t, nets in (("pi", bowick_pi(200, 50, 5)), ("t", bowick_t(200, 50, 5))):
        match_sets("200 ohms, Q 5, " + t,
                   [flat(lumped_values(s)) for s in answer["ranked"] if s["topology"] == t],
                   [flat(n) for n in nets], scales_of(50))
    if failures:
        print("%d failures" % len(failures))
        sys.exit(1)
    print("all networks agree")


main()
