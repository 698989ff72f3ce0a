#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT

"""Writes benchmark request lines "P N X" for pellmora-calc, reproducibly.

console_lines.py COUNT NMIN NMAX [SEED [WIDTH]]: n log-uniform in NMIN ... NMAX, p uniform in
0.001 ... 0.999 with four decimals, x within WIDTH (default 1) standard deviations of the mean.
"""

import math
import random
import sys


def main():
    count, n_min, n_max = (int(a) for a in sys.argv[1:4])
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 5)
    width = float(sys.argv[5]) if len(sys.argv) > 5 else 1.0
    out = []
    for _ in range(count):
        n = min(n_max, int(math.exp(rng.uniform(math.log(n_min), math.log(n_max + 1)))))
        p = round(rng.uniform(0.001, 0.999), 4)
        sd = math.sqrt(n * p * (1.0 - p))
        x = min(n, max(0, round(n * p + rng.uniform(-width, width) * sd)))
        out.append(f"{p} {n} {x}\n")
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
