#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# The accuracy sweep: random requests over the whole input range, then the engine
# benchmark's grid for n >= 1030 (n from 1030 to 2^31 - 1, six p, x at the mean, one either
# side, 3 and 10 standard deviations either side, 0, 1 and n - 1), with 50-digit reference
# tails (tail_reference.py: pmf sums) and the report lines those references print as. For
# the grid the smaller tail is also computed as a hypergeometric series at 60 digits where
# that converges within its term cap, and the two must agree to 35 digits. Then the counts
# beyond the window's, which the console takes: random requests with n from 2^31 to 2^53 - 1
# and the same grid at n = 10^10, 10^12, 10^15 and 2^53 - 1, their tails by the quadrature of
# tail_integral.py (45 digits, a cost that does not grow with n), where the sums would take
# billions of terms.
# Rerun from this folder:  /usr/bin/python3 gen_sweep.py > sweep_cases.txt
# Needs Debian's python3-mpmath (python3-gmpy2 makes it faster). Deterministic (fixed
# seed, results kept in case order); about two and a half minutes on 15 cores.

import math
import multiprocessing
import random
import sys
import time

import mpmath

sys.dont_write_bytecode = True

import gen_engine_table  # noqa: E402
import tail_integral  # noqa: E402
import tail_reference as ref  # noqa: E402

CASES = 12000
SEED = 1030
N_MAX = 2**31 - 1
EDGE_N = [1, 2, 3, 1029, 1030, 1031, N_MAX - 1, N_MAX]
# As people type them, in forms the window's reader and Python's float() agree on.
TYPED_P = ['0.5', '0.3', '0.05', '.25', '1e-7', '0.999999999999', '0.1', '0.01', '0.001', '0.2',
           '0.75', '0.9', '0.99', '0.999', '1e-6', '1e-12', '0.000001', '2.5e-3', '5e-1', '+0.5',
           '0.50', '0.125', '0.7', '1E-4', '0.6', '.5', '0.999999', '0.0001', '1e-9', '3e-10',
           '1', '0', '1.0', '0.0', '0.33', '0.123456789', '0.9999999999999', '1e-13', '0.95',
           '1e-300', '1e-310', '4.9e-324']


GRID_N = [1030, 10**4, 10**5, 10**6, 10**7, 10**8, 10**9, N_MAX]
WIDE_CASES = 1000
WIDE_SEED = 2053
WIDE_N_MAX = 2**53 - 1
WIDE_GRID_N = [10**10, 10**12, 10**15, WIDE_N_MAX]
GRID_P = ['0.5', '0.3', '0.3333333333333333', '0.01', '1e-6', '0.999999']  # 1/3, 1 - 1e-6


def grid(sizes=GRID_N):
    """The benchmark's grid (bench/engine_cases.hpp), in the same order, repeats left out."""
    out = []
    for p_text in GRID_P:
        p = float(p_text)
        for n in sizes:
            mean, sd = round(n * p), math.sqrt(n * p * (1 - p))
            for x in (mean, mean - 1, mean + 1, round(n * p - 3 * sd), round(n * p + 3 * sd),
                      round(n * p - 10 * sd), round(n * p + 10 * sd), 0, 1, n - 1):
                case = p_text, n, min(n, max(0, x))
                if case not in out:
                    out.append(case)
    return out


def pick_p(rng):
    kind = rng.random()
    if kind < 0.30:
        return rng.choice(TYPED_P)
    if kind < 0.50:
        digits = rng.randint(1, 4)
        return '0.%0*d' % (digits, rng.randint(1, 10**digits - 1))
    if kind < 0.65:
        return repr(rng.random())
    if kind < 0.85:
        small = 10**rng.uniform(-15, -1)
        return repr(small if rng.random() < 0.5 else 1 - small)
    if kind < 0.95:
        near = 10**rng.uniform(-16, -12)
        return '%.3g' % near if rng.random() < 0.5 else repr(1 - near)
    return '%.2e' % 10**rng.uniform(-320, -15)


def pick_x(rng, p, n):
    mean, sd = n * p, math.sqrt(n * p * (1 - p))
    kind = rng.random()
    if kind < 0.35:
        x = round(mean + rng.uniform(-4, 4) * sd)
    elif kind < 0.65 and n > N_MAX:
        # Far out by the normal scale alone: tail_x's bisection on the pmf is too slow here.
        x = round(mean + (1 if rng.random() < 0.5 else -1) * rng.uniform(5, 40) * sd)
    elif kind < 0.65:
        x = gen_engine_table.tail_x(p, n, rng.uniform(1, 330), rng.random() < 0.5)
        if x is None:
            x = rng.choice((0, n))
    elif kind < 0.89:
        x = rng.choice((0, 0, n, n, 1, n - 1))
    else:
        x = rng.randint(0, n)
    return min(n, max(0, x))


def cases():
    rng = random.Random(SEED)
    seen = set()
    while len(seen) < CASES:
        if rng.random() < 0.03:
            n = rng.choice(EDGE_N)
        else:
            n = min(N_MAX, max(1, round(math.exp(rng.uniform(0, math.log(N_MAX))))))
        p_text = pick_p(rng)
        case = p_text, n, pick_x(rng, float(p_text), n)
        if case not in seen:
            seen.add(case)
            yield case


def wide_cases():
    rng = random.Random(WIDE_SEED)
    seen = set()
    while len(seen) < WIDE_CASES:
        n = round(math.exp(rng.uniform(math.log(N_MAX + 1), math.log(WIDE_N_MAX))))
        n = min(WIDE_N_MAX, max(N_MAX + 1, n))
        p_text = pick_p(rng)
        case = p_text, n, pick_x(rng, float(p_text), n)
        if case not in seen:
            seen.add(case)
            yield case


def cost(case):
    p_text, n, _ = case
    p = float(p_text)
    # The quadrature's cost does not grow with n.
    return n * p * (1 - p) if n <= N_MAX else 1e6


def compute(indexed):
    index, (p_text, n, x), check = indexed
    if n > N_MAX:
        t = tail_integral.tails(float(p_text), n, x)
        return index, t.lower, t.upper, False
    lower, upper = ref.tails(float(p_text), n, x)
    checked = False
    if check and 0 < x < n:
        other = ref.smaller_tail_hypergeometric(float(p_text), n, x)
        if other is not None:
            which, h = other
            tail = lower if which == 'lower' else upper
            assert abs(h - tail) <= mpmath.mpf(10) ** -35 * tail, (p_text, n, x, which, tail, h)
            checked = True
    return index, lower, upper, checked


def line(case, lower, upper):
    p_text, n, x = case
    p = float(p_text)
    flags = ''.join(flag for flag, on in (('p', ref.is_15_digit_tie(p)),
                                          ('l', ref.near_seventh_decimal_tie(lower)),
                                          ('u', ref.near_seventh_decimal_tie(upper))) if on)
    return '\t'.join([
        p_text, str(n), str(x), p.hex(), ref.ref_text(lower), ref.ref_text(upper), flags or '-',
        'p = ' + ref.write_general(p), 'n = %d' % n,
        'Prob(Sn <= %d) = %s' % (x, ref.write_fixed(float(lower))),
        'Prob(Sn >= %d) = %s' % (x, ref.write_fixed(float(upper)))])


def main():
    start = time.time()
    all_cases = list(cases())
    randoms = len(all_cases)
    seen = set(all_cases)
    all_cases += [case for case in grid() if case not in seen]
    all_cases += list(wide_cases())
    all_cases += [case for case in grid(WIDE_GRID_N) if case not in set(all_cases)]
    order = sorted(range(len(all_cases)), key=lambda i: -cost(all_cases[i]))
    results = [None] * len(all_cases)
    checked = 0
    with multiprocessing.Pool() as pool:
        for index, lower, upper, check in pool.imap_unordered(
                compute, ((i, all_cases[i], i >= randoms) for i in order), chunksize=1):
            results[index] = (lower, upper)
            checked += check
    print('# Sweep requests, one per line, tab-separated: p as typed, n, x, p(hex), 25-digit')
    print('# Prob(Sn <= x) and Prob(Sn >= x), flags (p: p is a 15-digit tie; l, u: that tail')
    print('# is within 1e-9 of a seventh-decimal tie; - none), then the expected p, n, lower and')
    print('# upper report lines. Made by gen_sweep.py; do not edit.')
    for case, (lower, upper) in zip(all_cases, results):
        print(line(case, lower, upper))
    print('%d cases (%d random up to 2^31 - 1, the rest the grid and the wide counts; %d of the '
          'grid cross-checked) in %.0f s on %d processes' %
          (len(all_cases), randoms, checked, time.time() - start, multiprocessing.cpu_count()),
          file=sys.stderr)


if __name__ == '__main__':
    main()
