#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Log tails and point probabilities against 50-digit references: random requests over the
# whole input range, with p near 0, 1/2 and 1, few successes against a large n p, x at 0, n,
# the mean and a few standard deviations out, tails near 1, and tails from 1e-300 down to
# about e^-10^9. Each line:
# p(hex), n, x, then log Prob(Sn <= x), log Prob(Sn >= x), log Prob(Sn = x) and
# Prob(Sn = x) (0 where it is below 1e-330) to 25 digits. A tail above 1/2 is taken as
# log1p(-t) from its complement t on the other side of x, summed directly, so that its
# logarithm keeps its digits however close to 1 it lies.
# Rerun from this folder:  /usr/bin/python3 gen_log_tails.py > log_tails.txt
# Needs Debian's python3-mpmath (python3-gmpy2 makes it faster). Deterministic (fixed
# seed, results kept in case order); about a minute on four processes.

import math
import multiprocessing
import random
import sys
import time

import mpmath
from mpmath import mp, mpf

sys.dont_write_bytecode = True

import gen_engine_table  # noqa: E402
import tail_reference as ref  # noqa: E402

CASES = 2400
RARE = 150
SEED = 19
N_MAX = 2**31 - 1
EDGE_N = [1, 2, 3, 1029, 1030, N_MAX - 1, N_MAX]
# Tails down to e^-10^9 need n log(1 / p) or n log(1 / q) that large.
FAR = [('0x1.0000000000000p-1', N_MAX, 0), ('0x1.0000000000000p-1', N_MAX, N_MAX),
       ('0x1.0000000000000p-1', N_MAX, 100), ('0x1.999999999999ap-4', N_MAX, N_MAX - 5),
       ('0x1.47ae147ae147bp-7', 10**9, 10**9 // 2), ('0x1.0000000000000p-1', N_MAX, 1),
       ('0x1.0c6f7a0b5ed8dp-20', N_MAX, 10**6), ('0x1.ffffffffffffep-1', N_MAX, 3)]


def pick_p(rng):
    kind = rng.random()
    if kind < 0.15:
        return rng.random()
    if kind < 0.35:
        return 10**rng.uniform(-300, -1)
    if kind < 0.5:
        return 1 - 10**rng.uniform(-16, -1)
    if kind < 0.65:
        return 0.5 + rng.choice((-1, 1)) * 10**rng.uniform(-17, -2)
    if kind < 0.7:
        return rng.choice((0.0, 1.0, 5e-324, 1e-310, 2.0**-1022, 1 - 2.0**-53))
    return rng.choice((0.5, 0.3, 0.1, 0.01, 1e-6, 0.9, 0.99, 0.999999, 0.25, 1 / 3))


def pick_x(rng, p, n):
    mean, sd = n * p, math.sqrt(n * p * (1 - p))
    kind = rng.random()
    if kind < 0.3:
        x = round(mean + rng.uniform(-3, 3) * sd)
    elif kind < 0.45:
        x = round(mean + rng.choice((-1, 1)) * rng.uniform(3, 40) * sd)
    elif kind < 0.7 and 0 < p < 1:
        # A point probability from about 1e-290 down to e^-10^9.
        x = gen_engine_table.tail_x(p, n, 10**rng.uniform(2.46, 8.64), rng.random() < 0.5)
        if x is None:
            x = rng.choice((0, n))
    elif kind < 0.9:
        x = rng.choice((0, n, 1, n - 1))
    else:
        x = rng.randint(0, n)
    return min(n, max(0, x))


def cases():
    rng = random.Random(SEED)
    seen = set()
    for p_hex, n, x in FAR:
        seen.add((float.fromhex(p_hex), n, x))
        yield float.fromhex(p_hex), n, x
    # Few successes against a large n p (p-values of a rare event that did not happen
    # often enough), where R's log-scale pbinom gives -Inf or loses digits through its
    # power series: among them n = 198276, p = 0.02, x = 20 and 35.
    for x in (20, 35):
        seen.add((0.02, 198276, x))
        yield 0.02, 198276, x
    while len(seen) < len(FAR) + 2 + RARE:
        n = round(10**rng.uniform(4, 8))
        p = 10**rng.uniform(-3, math.log10(0.05))
        case = p, n, rng.randint(0, round(n * p / 2))
        if case not in seen:
            seen.add(case)
            yield case
    while len(seen) < CASES:
        if rng.random() < 0.05:
            n = rng.choice(EDGE_N)
        else:
            n = min(N_MAX, max(1, round(math.exp(rng.uniform(0, math.log(N_MAX))))))
        p = pick_p(rng)
        case = p, n, pick_x(rng, p, n)
        if case not in seen:
            seen.add(case)
            yield case


def log_of_tail(p, n, x, lower):
    """log Prob(Sn <= x) (lower) or log Prob(Sn >= x), from the complement above 1/2."""
    if (lower and x == n) or (not lower and x == 0):
        return mpf(0)
    tails = ref.tails(p, n, x)
    tail = tails[0] if lower else tails[1]
    if tail == 0:
        return None
    if tail <= mpf('0.5'):
        return mp.log(tail)
    other = ref.tails(p, n, x + 1)[1] if lower else ref.tails(p, n, x - 1)[0]
    return mp.log1p(-other)


def log_pmf(p, n, x):
    if p == 0.0:
        return mpf(0) if x == 0 else None
    if p == 1.0:
        return mpf(0) if x == n else None
    with mp.workdps(ref._START_DPS):
        P = mpf(p)
        return +(mp.loggamma(n + 1) - mp.loggamma(x + 1) - mp.loggamma(n - x + 1) +
                 x * mp.log(P) + (n - x) * mp.log1p(-P))


def text(v):
    return '-inf' if v is None else ref.ref_text(v)


def compute(indexed):
    index, (p, n, x) = indexed
    lp = log_pmf(p, n, x)
    pmf = mpf(0) if lp is None or lp < -760 else mp.exp(lp)
    return index, '\t'.join([p.hex(), str(n), str(x), text(log_of_tail(p, n, x, True)),
                             text(log_of_tail(p, n, x, False)), text(lp), ref.ref_text(pmf)])


def main():
    start = time.time()
    all_cases = list(cases())
    order = sorted(range(len(all_cases)), key=lambda i: -all_cases[i][1] * all_cases[i][0])
    results = [None] * len(all_cases)
    with multiprocessing.Pool(4) as pool:
        for index, line in pool.imap_unordered(compute, ((i, all_cases[i]) for i in order),
                                               chunksize=1):
            results[index] = line
    print('# p(hex) n x, then 25-digit log Prob(Sn <= x), log Prob(Sn >= x), log Prob(Sn = x)')
    print('# and Prob(Sn = x), tab-separated. Made by gen_log_tails.py; do not edit.')
    for line in results:
        print(line)
    print('%d cases in %.0f s' % (len(all_cases), time.time() - start), file=sys.stderr)


if __name__ == '__main__':
    main()
