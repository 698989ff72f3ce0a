#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Exact binomial tails in rational arithmetic, each rounded once to the nearest double.
# Rerun from this folder:  /usr/bin/python3 gen_exact_tails.py > exact_tails.txt
# Standard library only. Deterministic (fixed seed); takes a few seconds.

import random
from fractions import Fraction

P_SMALL_N = ['0', '1', '0.5', '0.3', '0.1', '0.05', '0.01', '1e-6', '1e-300', '0.7', '0.9',
             '0.999', '0.999999', '0.123456789']
P_LARGE_N = ['0.5', '0.3', '0.05', '0.999', '1e-6']


def exact_tails(p, n):
    """Numerators of Prob(Sn <= x) and Prob(Sn >= x) for every x, over 2^(e n) for p = m / 2^e."""
    m, d = Fraction(p).as_integer_ratio()
    if m == d:
        terms = [0] * n + [1]
    else:
        terms = [(d - m)**n]  # C(n, k) m^k (d - m)^(n - k); each step divides exactly
        for k in range(n):
            terms.append(terms[-1] * ((n - k) * m) // ((k + 1) * (d - m)))
    lower, s = [], 0
    for t in terms:
        s += t
        lower.append(s)
    upper, s = [0] * (n + 1), 0
    for k in range(n, -1, -1):
        s += terms[k]
        upper[k] = s
    assert lower[-1] == d**n
    return lower, upper, d**n


def rows(p_text, n, xs):
    p = float(p_text)
    lower, upper, den = exact_tails(p, n)
    for x in sorted(set(xs)):
        # int / int is correctly rounded: the nearest double to the exact quotient.
        print(p.hex(), n, x, repr(lower[x] / den), repr(upper[x] / den), p_text)


def main():
    rng = random.Random(20240611)
    print('# Exact Prob(Sn <= x) and Prob(Sn >= x) for the double p, rounded to the nearest double.')
    print('# Made by gen_exact_tails.py (rational arithmetic); do not edit.')
    print('# p(hex) n x lower upper p-as-typed')
    for n in range(1, 61):
        for p_text in P_SMALL_N:
            p = float(p_text)
            if n <= 20:
                xs = range(n + 1)
            else:
                mean = round(n * p)
                xs = [0, 1, 2, n // 2, mean - 1, mean, mean + 1, n - 2, n - 1, n]
                xs += [rng.randint(0, n) for _ in range(3)]
            rows(p_text, n, [x for x in xs if 0 <= x <= n])
    for n in range(1000, 1030):
        for p_text in P_LARGE_N:
            p = float(p_text)
            mean, sd = n * p, (n * p * (1 - p))**0.5
            xs = [0, 1, n - 1, n] + [round(mean + z * sd) for z in (-8, -3, -1, 0, 1, 3, 8)]
            rows(p_text, n, [x for x in xs if 0 <= x <= n])


if __name__ == '__main__':
    main()
