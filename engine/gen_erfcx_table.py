#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Writes erfcx_table.hpp, the scaled complementary error function erfcx(z) = e^(z^2) erfc(z)
# for 0 <= z < 8 as 32 polynomials of degree 11, one for each quarter, in t = z - c about its
# centre c: each the Chebyshev fit of erfcx on its quarter at 40 digits (mpmath), its
# coefficients rounded once to double.
# Rerun from this folder:  /usr/bin/python3 gen_erfcx_table.py > erfcx_table.hpp
import mpmath as mp

mp.mp.dps = 40
STEP = mp.mpf(1) / 4
INTERVALS = 32
DEGREE = 11


def erfcx(z):
    return mp.erfc(z) * mp.exp(z * z)


rows = []
worst = mp.mpf(0)
for j in range(INTERVALS):
    centre = (j + mp.mpf(1) / 2) * STEP
    poly, error = mp.chebyfit(lambda t: erfcx(centre + t), [-STEP / 2, STEP / 2], DEGREE + 1,
                              error=True)
    worst = max(worst, error / erfcx(centre + STEP / 2))
    rows.append([poly[DEGREE - i] for i in range(DEGREE + 1)])  # ascending powers of t

print("// Made by gen_erfcx_table.py; do not edit.")
print("#pragma once")
print()
print("namespace Pellmora::LargeN::Erfcx {")
print()
print("inline constexpr double kStep = 0.25;")
print(f"inline constexpr int kIntervals = {INTERVALS};")
print(f"inline constexpr int kDegree = {DEGREE};")
print()
print("// Row j: erfcx(c + t) for |t| <= 1/8, c = (j + 1/2) / 4, by ascending powers of t; the")
print(f"// fits' worst error relative to erfcx is {mp.nstr(worst, 2)}.")
print("// clang-format off")
print("inline constexpr double kCoefficients[kIntervals][kDegree + 1] = {")
for j, row in enumerate(rows):
    print("    {" + ", ".join(repr(float(c)) for c in row) + "},")
print("};")
print("// clang-format on")
print()
print("}  // namespace Pellmora::LargeN::Erfcx")
