// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The floor for the console: read "P N X" lines, two incomplete beta calls, printf.
// No checking beyond what strtod and strtol do; meant for well-formed benchmark input.

#include <boost/math/special_functions/beta.hpp>

#include <cstdio>
#include <cstdlib>

int main() {
  char line[256];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    char* end = nullptr;
    const double p = std::strtod(line, &end);
    const long n = std::strtol(end, &end, 10);
    const long x = std::strtol(end, &end, 10);
    const double k = static_cast<double>(x);
    const double rest = static_cast<double>(n - x);
    const double lower = boost::math::ibetac(k + 1.0, rest, p);
    const double upper = boost::math::ibeta(k, rest + 1.0, p);
    std::printf("\np = %.15g\nn = %ld\nProb(Sn <= %ld) = %.7f\nProb(Sn >= %ld) = %.7f\n", p, n, x,
                lower, x, upper);
  }
  return 0;
}
