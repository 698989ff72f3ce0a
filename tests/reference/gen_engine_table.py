#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# High-precision binomial tails for n from 1030 up to 2^31 - 1: the pmf summed term by term
# in 50-digit arithmetic (tail_reference.py), no incomplete beta function. Before writing,
# the summation is checked against exact rational tails at a few n above 1029.
# Rerun from this folder:  /usr/bin/python3 gen_engine_table.py > high_precision_tails.txt
# Needs Debian's python3-mpmath (python3-gmpy2 makes it faster). Deterministic; about 8 s
# on 15 cores, a minute of processor time.

import math
import multiprocessing
import sys

sys.dont_write_bytecode = True

import gen_exact_tails  # noqa: E402
import tail_reference as ref  # noqa: E402

N_VALUES = [1030, 1031, 1038, 1090, 1187, 10**4, 10**5, 10**6, 10**7, 10**9, 2147483647]
P_TEXTS = ['0.5', '0.3', '1e-6', '0.999999', '1e-12', '0.999999999999']
LN10 = math.log(10)


def tail_x(p, n, decades, lower):
    """An x whose pmf is about 10^-decades, below the mode (lower) or above it, or None."""
    target = -decades * LN10
    mode = min(n, max(0, math.floor((n + 1) * p)))
    lo, hi = (0, mode) if lower else (mode, n)
    edge = lo if lower else hi
    if ref.log_pmf(p, n, edge) > target:
        return None
    # log pmf rises towards the mode: bisect for the point nearest the mode below target.
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if (ref.log_pmf(p, n, mid) <= target) == lower:
            lo = mid
        else:
            hi = mid
    return lo if lower else hi


def cases():
    for n in N_VALUES:
        for p_text in P_TEXTS:
            p = float(p_text)
            mean, sd = n * p, math.sqrt(n * p * (1 - p))
            xs = {round(mean), round(mean + 3 * sd), round(mean - 3 * sd), 0, n}
            if p_text in ('0.5', '1e-6'):
                xs |= {1, n - 1}
            for decades, lower in ((280, True), (100, False), (320, False)):
                x = tail_x(p, n, decades, lower)
                if x is not None:
                    xs.add(x)
            for x in sorted(x for x in xs if 0 <= x <= n):
                yield p_text, n, x


def compute(case):
    p_text, n, x = case
    lower, upper = ref.tails(float(p_text), n, x)
    return case, lower, upper


def self_check():
    for p_text, n in (('0.3', 1030), ('1e-6', 1187), ('0.5', 2500), ('0.999999', 1090)):
        p = float(p_text)
        lower, upper, den = gen_exact_tails.exact_tails(p, n)
        for x in sorted({0, 1, round(n * p), round(n * p) + 40, n - 1, n} & set(range(n + 1))):
            low, up = ref.tails(p, n, x)
            for approx, exact in ((low, lower[x]), (up, upper[x])):
                exact_mp = ref.mpf(exact) / ref.mpf(den)
                assert abs(approx - exact_mp) <= ref.mpf(10)**-35 * exact_mp, (p_text, n, x)


def main():
    self_check()
    with multiprocessing.Pool() as pool:
        results = pool.map(compute, list(cases()), chunksize=1)
    print('# Prob(Sn <= x) and Prob(Sn >= x) for the double p to 25 digits; 50-digit pmf sums.')
    print('# Made by gen_engine_table.py; do not edit.')
    print('# p(hex) n x lower upper p-as-typed')
    for (p_text, n, x), lower, upper in results:
        print(float(p_text).hex(), n, x, ref.ref_text(lower), ref.ref_text(upper), p_text)


if __name__ == '__main__':
    main()
