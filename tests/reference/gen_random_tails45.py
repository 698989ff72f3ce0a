#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# 45-digit references with the nearest doubles for the engine benchmark's random set
# (bench::RandomCases, the requests of random_tails.txt), read as `engine_bench
# --random-cases` prints them: p in hexadecimal, n, x and the kind of x.
# Each line as in typed_tails.txt (gen_typed_tails.py, which makes them: the summed tails
# where that is cheap, checked against the integral, the integral elsewhere), with p written
# as Python's repr, and the kind of x in an 18th column.
# Rerun from this folder:
#   ../../build/bench/engine_bench --random-cases | /usr/bin/python3 gen_random_tails45.py \
#       > random_tails45.txt
# (40 s on PELLMORA_JOBS=10 processes, 2 minutes on the default 4; all 2,500 are sums, which
# the integral confirms). Deterministic.
# gen_random_tails45.py --check random_tails45.txt (the generated_random_tails45.txt test):
# 40 lines recomputed from their requests; 5 s on two cores.
# Needs Debian's python3-mpmath.

import os
import sys

sys.dont_write_bytecode = True

import gen_typed_tails as typed  # noqa: E402


def main():
    jobs = int(os.environ.get('PELLMORA_JOBS', '4'))
    if sys.argv[1:2] == ['--check'] and len(sys.argv) == 3:
        _, same = typed.check_sample(sys.argv[2], typed.recompute, 40, jobs)
        sys.exit(0 if same else 1)
    if sys.argv[1:]:
        sys.exit('usage: engine_bench --random-cases | gen_random_tails45.py '
                 '[--check random_tails45.txt]')
    requests = []
    for line in sys.stdin.read().splitlines():
        if line.strip():
            p_hex, n, x, kind = line.split()
            requests.append((repr(float.fromhex(p_hex)), int(n), int(x), (kind,)))
    print('\n'.join(typed.HEADER[:2]))
    print('# then the method ("sum" or "integral") and the kind of x; tab-separated.')
    print('# Made by gen_random_tails45.py from engine_bench --random-cases; do not edit.')
    for line in typed.lines(requests, jobs):
        print(line)


if __name__ == '__main__':
    main()
