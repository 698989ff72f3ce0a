#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Reference tails for the inputs a person types, to 45 digits with the nearest doubles: p with
# one to three decimals, round n (10^k, 10^k - 1, 10^k + 1, 2 10^k and 5 10^k from 10 to
# 5 10^15, 2^31 - 1 and 2^53 - 1), x at the floor, ceiling and rounding of the exact n p and
# (n + 1) p of the double p, and one either side of each. Every p for n = 10^k - 1, 2^31 - 1
# and 2^53 - 1, where a rounded (n + 1) p lands on the count a tail starts at; a fixed sample
# of SAMPLED_P of them for the other n.
# Each line, tab-separated: p as typed, p in hexadecimal, n, x, then for each of Prob(Sn <= x),
# Prob(Sn >= x), log Prob(Sn <= x), log Prob(Sn >= x), Prob(Sn = x) and log Prob(Sn = x) the
# value to 45 significant digits and the double nearest it in C99 hexadecimal (0x0p+0 for 0,
# -0x0p+0 for a negative value below half the least subnormal, -inf for a logarithm of 0),
# then "sum" or "integral": the method that made the tails. "sum" lines (tail_reference.py:
# the pmf summed at 80 digits with a rest below 1e-70, where that takes at most SUM_TERMS
# terms) were also made by the integral (tail_integral.py) and agree with it to 1e-42
# relative and in every double; on every line the tails and their logarithms agree with
# log-gamma's point probability (tail_integral.check_identity), which both methods write.
# Rerun from this folder:  /usr/bin/python3 gen_typed_tails.py > typed_tails.txt
# (2 minutes on PELLMORA_JOBS=10 processes, about 5 on the default 4; 17 minutes of processor
# time). Deterministic.
# gen_typed_tails.py --check typed_tails.txt (the generated_typed_tails.txt test): the
# requests in full, tail_integral's self-test, and 80 lines recomputed; 10 s on two cores.
# Needs Debian's python3-mpmath.

import math
import multiprocessing
import os
import random
import sys
from fractions import Fraction

from mpmath import mp, mpf

sys.dont_write_bytecode = True

import tail_integral as ti  # noqa: E402
import tail_reference as ref  # noqa: E402

P_TEXTS = ['0.1', '0.2', '0.3', '0.4', '0.5', '0.6', '0.7', '0.8', '0.9', '0.15', '0.35', '0.45',
           '0.55', '0.65', '0.85', '0.01', '0.02', '0.05', '0.25', '0.75', '0.95', '0.98', '0.99',
           '0.001', '0.005', '0.995', '0.999', '0.125', '0.375', '0.875']
ALL_P_N = [10**k - 1 for k in range(1, 16)] + [2**31 - 1, 2**53 - 1]
N_VALUES = sorted(set(ALL_P_N) | {m * 10**k + d for k in range(1, 16) for m, d in
                                  ((1, 0), (1, 1), (2, 0), (5, 0))})
SAMPLED_P = 5
SEED = 29
# Summed where that takes at most this many terms, about 5 s; the integral elsewhere.
SUM_TERMS = 10**6
SUM_DPS = 70
# A value and the same value from the other method may differ by this much (relative).
AGREE = mpf(10)**-42


def typed_x(p, n):
    """Floor, ceiling and rounding of the exact n p and (n + 1) p, and one either side."""
    out = set()
    for v in (n * Fraction(p), (n + 1) * Fraction(p)):
        for x in (math.floor(v), math.ceil(v), math.floor(v + Fraction(1, 2))):
            out |= {x - 1, x, x + 1}
    return sorted(x for x in out if 0 <= x <= n)


def requests():
    rng = random.Random(SEED)
    out = []
    for n in N_VALUES:
        texts = P_TEXTS if n in ALL_P_N else rng.sample(P_TEXTS, SAMPLED_P)
        for p_text in texts:
            out += [(p_text, n, x) for x in typed_x(float(p_text), n)]
    return out


def uses_sum(p, n, x):
    return ref.fine_tails_terms(p, n, x) <= SUM_TERMS


def _by_sum(p, n, x, dps):
    pmf, lp = ti.point(p, n, x, dps)
    return ti.Tails(*ref.fine_tails(p, n, x, dps), pmf, lp)


def _text(v):
    return '-inf' if v is None else mp.nstr(v, 45, min_fixed=1, max_fixed=0)


def _disagree(a, b):
    if a is None or b is None or a == 0 or b == 0:
        return a != b
    with mp.workdps(60):
        return abs(a - b) > AGREE * abs(b)


def reference_line(p_text, n, x, extra=()):
    """The line for one request; raises where the two methods, or the tails and the point
    probability, disagree."""
    p = float(p_text)
    values, doubles, _ = ti.rounded(lambda dps: ti.tails(p, n, x, dps), p, n, x)
    method = 'integral'
    if uses_sum(p, n, x):
        method = 'sum'
        summed, summed_doubles, _ = ti.rounded(lambda dps: _by_sum(p, n, x, dps), p, n, x,
                                               SUM_DPS)
        if (list(map(ti.hex_text, summed_doubles)) != list(map(ti.hex_text, doubles)) or
                any(map(_disagree, summed, values))):
            raise ArithmeticError('sum and integral disagree for p = %s, n = %d, x = %d' %
                                  (p_text, n, x))
        values = ti.Tails(*summed)
    ti.check_identity(values, p, n, x)
    fields = [p_text, p.hex(), str(n), str(x)]
    for v, d in zip(values, doubles):
        fields += [_text(v), ti.hex_text(d)]
    return '\t'.join(fields + [method] + list(extra))


def _line(indexed):
    index, request = indexed
    return index, reference_line(*request)


def cost(request):
    """Relative cost for the order the work is handed out in: the longest sums first."""
    p_text, n, x = request[:3]
    p = float(p_text)
    terms = ref.fine_tails_terms(p, n, x)
    return terms if terms <= SUM_TERMS else 0


def lines(all_requests, jobs):
    """The lines for the requests (reference_line's arguments), in their order, from jobs
    processes."""
    order = sorted(range(len(all_requests)), key=lambda i: -cost(all_requests[i]))
    out = [None] * len(all_requests)
    with multiprocessing.Pool(jobs) as pool:
        for index, line in pool.imap_unordered(_line, ((i, all_requests[i]) for i in order)):
            out[index] = line
    return out


HEADER = [
    '# p, p(hex), n, x, then value (45 digits) and nearest double (hex) of Prob(Sn <= x),',
    '# Prob(Sn >= x), log Prob(Sn <= x), log Prob(Sn >= x), Prob(Sn = x), log Prob(Sn = x),',
    '# then the method ("sum" or "integral"); tab-separated.']


def sample(data_lines, count, max_terms=10**5):
    """Lines to recompute: count of each method evenly spread, sums of at most max_terms."""
    picked = []
    for method in ('sum', 'integral'):
        group = [line for line in data_lines if line.split('\t')[16] == method and
                 (method == 'integral' or
                  ref.fine_tails_terms(float.fromhex(line.split('\t')[1]),
                                       *map(int, line.split('\t')[2:4])) <= max_terms)]
        step = max(1, len(group) // count)
        picked += group[step // 2::step][:count]
    return picked


def check_sample(file_name, recompute, count, jobs):
    """Recomputes a sample of the file's lines; True where each comes out byte for byte."""
    with open(file_name, encoding='utf-8') as f:
        data = [line.rstrip('\n') for line in f if not line.startswith('#')]
    picked = sample(data, count)
    with multiprocessing.Pool(jobs) as pool:
        made = pool.map(recompute, picked, chunksize=1)
    bad = [(old, new) for old, new in zip(picked, made) if old != new]
    for old, new in bad:
        print('- ' + old + '\n+ ' + new, file=sys.stderr)
    print('%s: %d of %d sampled lines recomputed as committed' %
          (file_name, len(picked) - len(bad), len(picked)))
    return data, not bad


def recompute(line):
    """The line again from its request, with the columns that follow its method kept."""
    fields = line.split('\t')
    return reference_line(fields[0], int(fields[2]), int(fields[3]), tuple(fields[17:]))


def main():
    jobs = int(os.environ.get('PELLMORA_JOBS', '4'))
    if sys.argv[1:2] == ['--check'] and len(sys.argv) == 3:
        ti.self_test()
        data, same = check_sample(sys.argv[2], recompute, 40, jobs)
        want = ['\t'.join([t, float(t).hex(), str(n), str(x)]) for t, n, x in requests()]
        if ['\t'.join(line.split('\t')[:4]) for line in data] != want:
            print('the requests differ from the committed ones', file=sys.stderr)
            same = False
        sys.exit(0 if same else 1)
    if sys.argv[1:]:
        sys.exit('usage: gen_typed_tails.py [--check typed_tails.txt]')
    all_requests = requests()
    print('\n'.join(HEADER))
    print('# Made by gen_typed_tails.py; do not edit.')
    for line in lines(all_requests, jobs):
        print(line)


if __name__ == '__main__':
    main()
