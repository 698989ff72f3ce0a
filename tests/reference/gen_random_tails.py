#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# 50-digit reference tails (tail_reference.py: pmf sums) for the engine benchmark's random
# set off the grid (bench::RandomCases: 2,500 requests with n from 1030 to 2^31 - 1), read as
# `engine_bench --random-cases` prints them: p in hexadecimal, n, x and the kind of x.
# Rerun from this folder:
#   ../../build/bench/engine_bench --random-cases | /usr/bin/python3 gen_random_tails.py \
#       > random_tails.txt
# Needs Debian's python3-mpmath (python3-gmpy2 makes it faster). Deterministic (results kept
# in case order); PELLMORA_JOBS processes (default 4).

import multiprocessing
import os
import sys

sys.dont_write_bytecode = True

import tail_reference as ref  # noqa: E402


def reference(line):
    p_hex, n, x, kind = line.split()
    p = float.fromhex(p_hex)
    lower, upper = ref.tails(p, int(n), int(x))
    return f"{p.hex()} {n} {x} {ref.ref_text(lower)} {ref.ref_text(upper)} {p!r} {kind}"


def main():
    lines = [line for line in sys.stdin.read().splitlines() if line.strip()]
    with multiprocessing.Pool(int(os.environ.get("PELLMORA_JOBS", "4"))) as pool:
        rows = pool.map(reference, lines, chunksize=8)
    print("# Prob(Sn <= x) and Prob(Sn >= x) for the double p to 25 digits; 50-digit pmf sums.")
    print("# Made by gen_random_tails.py from engine_bench --random-cases; do not edit.")
    print("# p(hex) n x lower upper p kind-of-x")
    for row in rows:
        print(row)


if __name__ == "__main__":
    main()
