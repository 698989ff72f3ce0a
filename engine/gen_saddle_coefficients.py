#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Writes saddle_coefficients.hpp, the coefficients of the large-n saddle-point series (see
# large_n.cpp): the Taylor coefficients F_m(g) of F(eta) = eta / v(eta), where
# v v' = eta (1 + g v - v^2), v(0) = 0, v'(0) = 1, as polynomials in g, in exact rational
# arithmetic, rounded once to double.
# Rerun from this folder:  /usr/bin/python3 gen_saddle_coefficients.py > saddle_coefficients.hpp
import sys
from fractions import Fraction as Fr

N = 40


def add(a, b):
    r = [Fr(0)] * max(len(a), len(b))
    for i, c in enumerate(a):
        r[i] += c
    for i, c in enumerate(b):
        r[i] += c
    return r


def mul(a, b):
    r = [Fr(0)] * (len(a) + len(b) - 1) if a and b else []
    for i, x in enumerate(a):
        for j, y in enumerate(b):
            r[i + j] += x * y
    return r


def scale(a, c):
    return [x * c for x in a]


def coefficients(n):
    beta = [[], [Fr(1)]]
    for m in range(2, n + 3):
        s = mul([Fr(0), Fr(1)], beta[m - 1])
        for i in range(1, m - 1):
            s = add(s, scale(mul(beta[i], beta[m - 1 - i]), -1))
        for i in range(2, m):
            s = add(s, scale(mul(beta[i], beta[m + 1 - i]), -(m + 1 - i)))
        beta.append(scale(s, Fr(1, m + 1)))
    w = [beta[m + 1] for m in range(n + 1)]
    f = [[Fr(1)]]
    for m in range(1, n + 1):
        s = []
        for i in range(1, m + 1):
            s = add(s, mul(w[i], f[m - i]))
        f.append(scale(s, -1))
    return f


def main():
    f = coefficients(N)
    rows, offsets = [], [0]
    for m, poly in enumerate(f):
        poly = poly + [Fr(0)] * (m + 1 - len(poly))
        assert all(poly[i] == 0 for i in range(m + 1) if (i - m) % 2)
        row = [poly[i] for i in range(m % 2, m + 1, 2)]  # ascending powers of g^2
        rows.append(row)
        offsets.append(offsets[-1] + len(row))
    out = sys.stdout
    out.write('// Made by gen_saddle_coefficients.py; do not edit.\n#pragma once\n\n')
    out.write('namespace Pellmora::LargeN::Saddle {\n\n')
    out.write('inline constexpr int kTerms = %d;\n\n' % (N + 1))
    out.write('// Row m holds F_m(g) / g^(m mod 2) by ascending powers of g^2; F_m has the parity of m.\n')
    out.write('// clang-format off\n')
    out.write('inline constexpr int kRowStart[kTerms + 1] = {\n')
    for i in range(0, len(offsets), 12):
        out.write('    %s,\n' % ', '.join(map(str, offsets[i:i + 12])))
    out.write('};\n\n')
    out.write('inline constexpr double kCoefficients[] = {\n')
    for m, row in enumerate(rows):
        out.write('    // m = %d\n' % m)
        for c in row:
            out.write('    %s,\n' % repr(float(c)))
    out.write('};\n// clang-format on\n\n}  // namespace Pellmora::LargeN::Saddle\n')


if __name__ == '__main__':
    main()
