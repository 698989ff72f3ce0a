#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# 45-digit references with the nearest doubles for the hard cases of the correctly rounded
# path: the requests of hard_case_inputs.txt, whose quantity bench/hard_cases found nearest the
# midpoint between two doubles (within 1e-7 ulp and less; exact ties among the dyadic p such as
# 1/8 and 3/4 at small n). Each line as in typed_tails.txt (gen_typed_tails.py: the digits are
# raised until every value decides, an exact midpoint rounded from its exact rational), then the
# quantity that was hard and its distance from the midpoint as the search measured it.
# Rerun from this folder:  /usr/bin/python3 gen_hard_cases.py > hard_cases.txt
# (under a minute). Deterministic.
# gen_hard_cases.py --check hard_cases.txt (the generated_hard_cases.txt test): 12 lines
# recomputed from their requests.
# Needs Debian's python3-mpmath.

import os
import sys

sys.dont_write_bytecode = True

import gen_typed_tails as typed  # noqa: E402


def requests():
    seen = {}
    with open('hard_case_inputs.txt', encoding='utf-8') as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            quantity, p_hex, n, x, distance = line.split('\t')
            key = (float.fromhex(p_hex), int(n), int(x))
            seen.setdefault(key, []).append('%s:%s' % (quantity, distance.strip()))
    return [(repr(p), n, x, (' '.join(hard),)) for (p, n, x), hard in seen.items()]


def main():
    jobs = int(os.environ.get('PELLMORA_JOBS', '4'))
    if sys.argv[1:2] == ['--check'] and len(sys.argv) == 3:
        _, same = typed.check_sample(sys.argv[2], typed.recompute, 12, jobs)
        sys.exit(0 if same else 1)
    if sys.argv[1:]:
        sys.exit('usage: gen_hard_cases.py [--check hard_cases.txt]')
    print('\n'.join(typed.HEADER[:2]))
    print('# then the method ("sum" or "integral") and the hard quantities with their distance')
    print('# from the midpoint in ulps; tab-separated. Made by gen_hard_cases.py; do not edit.')
    for line in typed.lines(requests(), jobs):
        print(line)


if __name__ == '__main__':
    main()
