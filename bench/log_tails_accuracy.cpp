// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The log tails and point probabilities of the engine and of R's standalone math library
// (pbinom and dbinom with log_p) against the 50-digit references of
// tests/reference/log_tails.txt: the worst relative error of each where its value is
// finite, and how many R leaves infinite or gets wrong beyond 1e-10.
//   log_tails_accuracy [FILE]

#include "engine/binomial.hpp"

#define MATHLIB_STANDALONE
#include <Rmath.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace {

struct Worst {
  long double error = 0.0L;
  int finite = 0;
  int infinite = 0;
  int wrong = 0;  // beyond 1e-10
  std::string where;

  void Add(double value, long double reference, const std::string& request) {
    if (!std::isfinite(value)) {
      ++infinite;
      return;
    }
    ++finite;
    const long double relative = std::fabs(static_cast<long double>(value) - reference) /
                                 std::fmax(std::fabs(reference), DBL_MIN);
    wrong += relative > 1e-10L ? 1 : 0;
    if (relative > error) {
      error = relative;
      where = request;
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  const char* file = argc > 1 ? argv[1] : PELLMORA_LOG_TAILS_FILE;
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "cannot open %s\n", file);
    return 1;
  }
  constexpr int kFunctions = 4;
  const char* const names[kFunctions] = {"log Prob(Sn <= x)", "log Prob(Sn >= x)",
                                         "log Prob(Sn = x)", "Prob(Sn = x)"};
  Worst engine[kFunctions];
  Worst r[kFunctions];
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') {
      continue;
    }
    std::istringstream fields(line);
    std::string pHex;
    std::string texts[kFunctions];
    std::int32_t n = 0;
    std::int32_t x = 0;
    fields >> pHex >> n >> x >> texts[0] >> texts[1] >> texts[2] >> texts[3];
    const double p = std::strtod(pHex.c_str(), nullptr);
    const double dn = n;
    const double dx = x;
    const double ours[kFunctions] = {
        Pellmora::LogLowerTail(p, n, x), Pellmora::LogUpperTail(p, n, x),
        Pellmora::LogPointProbability(p, n, x), Pellmora::PointProbability(p, n, x)};
    const double theirs[kFunctions] = {pbinom(dx, dn, p, 1, 1), pbinom(dx - 1.0, dn, p, 0, 1),
                                       dbinom(dx, dn, p, 1), dbinom(dx, dn, p, 0)};
    char request[96];
    std::snprintf(request, sizeof request, "p = %a, n = %d, x = %d", p, n, x);
    for (int i = 0; i < kFunctions; ++i) {
      const long double reference = std::strtold(texts[i].c_str(), nullptr);
      if (std::isinf(reference)) {
        continue;  // a value that is 0, whose logarithm both give as -inf
      }
      engine[i].Add(ours[i], reference, request);
      r[i].Add(theirs[i], reference, request);
    }
    ++cases;
  }
  std::printf("%d cases of %s\n", cases, file);
  for (int i = 0; i < kFunctions; ++i) {
    for (const auto& [who, worst] : {std::pair{"Pellmora", &engine[i]}, std::pair{"R", &r[i]}}) {
      std::printf(
          "%-18s %-8s worst %.3Lg (%.2Lf epsilon) over %d finite; %d infinite, %d beyond "
          "1e-10; at %s\n",
          names[i], who, worst->error, worst->error / DBL_EPSILON, worst->finite, worst->infinite,
          worst->wrong, worst->where.c_str());
    }
  }
  return 0;
}
