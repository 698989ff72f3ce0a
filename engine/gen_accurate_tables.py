#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Writes accurate_tables.hpp, the tables of the engine's correctly rounded path, from 60-digit
# values (mpmath), each rounded once to a pair of doubles (hi the nearest double, lo the nearest
# double to the rest) or to a sum of doubles:
#   Stirling's error log(m!) - log(sqrt(2 pi) m^(m + 1/2) e^-m) for m = 0 ... 127 as pairs
#     (m = 0 takes m = 1's value, as 0! = 1!);
#   the low parts of the saddle-point series' coefficients (saddle_coefficients.hpp holds their
#     high parts), from the same exact rational coefficients;
#   the Taylor coefficients erfcx^(i)(z_j) / i! of erfcx(z) = e^(z^2) erfc(z) about z_j = j / 16
#     for j = 0 ... 132 and i = 0 ... 18, the first ten as pairs: within 2^-110 of erfcx for |z -
#     z_j| <= 1/32, and the terms after the tenth below 2^-56 of the first;
#   B_2j / (2j (2j - 1)) for j = 1 ... 60, Stirling's series' coefficients, as sums of twenty
#     doubles from their exact rationals, to 2^-1060 of each (the 1024-bit evaluation's need;
#     the last parts are subnormal, within 2^-1074 absolute).
# Rerun from this folder:  /usr/bin/python3 gen_accurate_tables.py > accurate_tables.hpp
# (about ten seconds).
from fractions import Fraction as Fr

import mpmath as mp

import gen_saddle_coefficients as saddle

mp.mp.dps = 60


def pair(x):
    hi = float(x)
    lo = float(x - mp.mpf(hi))
    return hi, lo


def expansion(x, parts):
    out = []
    rest = mp.mpf(x)
    for _ in range(parts):
        d = float(rest)
        out.append(d)
        rest -= mp.mpf(d)
    return out


def fraction_expansion(q, parts):
    out = []
    rest = Fr(q)
    for _ in range(parts):
        d = float(mp.mpf(rest.numerator) / rest.denominator) if rest != 0 else 0.0
        out.append(d)
        rest -= Fr(d)
    return out


def stirling(m):
    m = max(m, 1)
    return mp.loggamma(m + 1) - (mp.log(mp.sqrt(2 * mp.pi)) + (m + mp.mpf(1) / 2) * mp.log(m) - m)


def erfcx(z):
    return mp.erfc(z) * mp.exp(z * z)


def h(v):
    return float.hex(v)


out = []
w = out.append
# REUSE-IgnoreStart
w('// SPDX-FileCopyrightText: 2026 The Pellmora developers')
w('// SPDX-License-Identifier: MIT')
# REUSE-IgnoreEnd
w('// Made by gen_accurate_tables.py; do not edit.')
w('#pragma once')
w('')
w('namespace Pellmora::Accurate {')
w('')
w('struct Pair {')
w('  double hi;')
w('  double lo;')
w('};')
w('')
w('// clang-format off')
w('inline constexpr Pair kStirlingError[128] = {')
for m in range(128):
    a, b = pair(stirling(m))
    w(f'    {{{h(a)}, {h(b)}}},')
w('};')
w('')
coefficients = saddle.coefficients(saddle.N)
lows = []
for m, poly in enumerate(coefficients):
    poly = poly + [Fr(0)] * (m + 1 - len(poly))
    for i in range(m % 2, m + 1, 2):
        c = poly[i]
        hi = float(mp.mpf(c.numerator) / c.denominator)
        lows.append(float(mp.mpf((c - Fr(hi)).numerator) / (c - Fr(hi)).denominator))
w('// The low parts of saddle_coefficients.hpp\'s kCoefficients, in its order.')
w(f'inline constexpr double kSaddleLow[{len(lows)}] = {{')
for i in range(0, len(lows), 4):
    w('    ' + ', '.join(h(v) for v in lows[i:i + 4]) + ',')
w('};')
w('')
STEPS = 16
POINTS = 133
TERMS = 19
PAIRS = 10
w(f'inline constexpr int kErfcxPerUnit = {STEPS};')
w(f'inline constexpr int kErfcxPoints = {POINTS};')
w(f'inline constexpr int kErfcxTerms = {TERMS};')
w(f'inline constexpr int kErfcxPairs = {PAIRS};')
his, los = [], []
for j in range(POINTS):
    c = mp.taylor(erfcx, mp.mpf(j) / STEPS, TERMS - 1)
    row_hi, row_lo = [], []
    for i, ci in enumerate(c):
        a, b = pair(ci)
        row_hi.append(a)
        if i < PAIRS:
            row_lo.append(b)
    his.append(row_hi)
    los.append(row_lo)
w('inline constexpr double kErfcxHigh[kErfcxPoints][kErfcxTerms] = {')
for row in his:
    w('    {' + ', '.join(h(v) for v in row) + '},')
w('};')
w('inline constexpr double kErfcxLow[kErfcxPoints][kErfcxPairs] = {')
for row in los:
    w('    {' + ', '.join(h(v) for v in row) + '},')
w('};')
w('')
w('// B_2j / (2j (2j - 1)) for j = 1 ... 60, as sums of twenty doubles.')
w('inline constexpr double kStirlingSeries[60][20] = {')
for j in range(1, 61):
    exact = Fr(mp.bernfrac(2 * j)[0], mp.bernfrac(2 * j)[1]) / (2 * j * (2 * j - 1))
    w('    {' + ', '.join(h(v) for v in fraction_expansion(exact, 20)) + '},')
w('};')
w('// clang-format on')
w('')
w('}  // namespace Pellmora::Accurate')
print('\n'.join(out))
