#!/usr/bin/env python3
"""Prints the words of common/extended_two_over_pi.cpp: the bits of 2/pi after the binary point,
64 to a word, enough for reducing any x87 extended argument (exponents to 16383, a 64-bit
significand and a 256-bit window). Also prints the double-double constants of extended_functions.
pi comes from Machin's formula in decimal arithmetic at 5,200 digits."""
from decimal import Decimal, getcontext

WORDS = 264


def machin_pi(digits):
    getcontext().prec = digits + 10
    eps = Decimal(10) ** (-digits)

    def arctan_inverse(n):
        x = Decimal(1) / n
        n2 = Decimal(n * n)
        total, power, k = x, x, 1
        while True:
            power /= n2
            k += 2
            term = power / k
            if term < eps:
                return total
            total = total - term if (k // 2) % 2 else total + term

    return 4 * (4 * arctan_inverse(5) - arctan_inverse(239))


def split(value, parts=3):
    out = []
    for _ in range(parts):
        f = float(value)
        out.append(f.hex())
        value -= Decimal(f)
    return out


def main():
    pi = machin_pi(5200)
    bits = 64 * WORDS
    scaled = int(2 / pi * (Decimal(2) ** bits))
    words = [(scaled >> (bits - 64 * (i + 1))) & (2**64 - 1) for i in range(WORDS)]
    for i in range(0, WORDS, 4):
        print("    " + ", ".join("0x%016x" % w for w in words[i:i + 4]) + ",")
    getcontext().prec = 200
    print("// ln 2", split(Decimal(2).ln()))
    print("// log10 e", split(1 / Decimal(10).ln()))
    print("// pi/2", split(pi / 2))


if __name__ == "__main__":
    main()
