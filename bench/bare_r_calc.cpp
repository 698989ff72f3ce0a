// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The second floor for the console: read "P N X" lines, R's two pbinom calls, printf.
// No checking beyond what strtod and strtol do; meant for well-formed benchmark input.
// "--digits N" writes the tails with N significant digits, as pellmora-calc's option does.

#define MATHLIB_STANDALONE
#include <Rmath.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const int digits = argc == 3 && std::strcmp(argv[1], "--digits") == 0 ? std::atoi(argv[2]) : 0;
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    char* end = nullptr;
    const double p = std::strtod(line, &end);
    const long n = std::strtol(end, &end, 10);
    const long x = std::strtol(end, &end, 10);
    const double lower = pbinom(static_cast<double>(x), static_cast<double>(n), p, 1, 0);
    const double upper = pbinom(static_cast<double>(x) - 1.0, static_cast<double>(n), p, 0, 0);
    if (digits > 0) {
      std::printf("\np = %.15g\nn = %ld\nProb(Sn <= %ld) = %.*g\nProb(Sn >= %ld) = %.*g\n", p, n, x,
                  digits, lower, x, digits, upper);
    } else {
      std::printf("\np = %.15g\nn = %ld\nProb(Sn <= %ld) = %.7f\nProb(Sn >= %ld) = %.7f\n", p, n, x,
                  lower, x, upper);
    }
  }
  return 0;
}
