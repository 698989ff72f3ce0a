// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The large-n quantities from the copy of their methods that this processor runs best: on
// x86-64 the one built with the fused multiply-add where the processor has it (its products of
// pairs take two instructions instead of seventeen), else the portable one.

#include "engine/internal.hpp"

#include <cmath>

namespace Pellmora::LargeN {

// Each copy's entry points, with the signatures of the functions they stand behind.
#define PELLMORA_LARGE_N_DECLARE(VARIANT)                                                          \
  namespace VARIANT {                                                                              \
  TailResult LowerTail(double p, std::int64_t n, std::int64_t x, Output output,                    \
                       bool accurate) noexcept;                                                    \
  TailResult UpperTail(double p, std::int64_t n, std::int64_t x, Output output,                    \
                       bool accurate) noexcept;                                                    \
  TailPair Tails(double p, std::int64_t n, std::int64_t x, Output output) noexcept;                \
  TailResult Point(double p, std::int64_t n, std::int64_t x, Output output) noexcept;              \
  TailResult UpperBy(Method method, double p, std::int64_t n, std::int64_t k) noexcept;            \
  double TermBy(bool fallingProduct, double p, std::int64_t n, std::int64_t k) noexcept;           \
  double Precise(Quantity quantity, double p, std::int64_t n, std::int64_t x, bool logs) noexcept; \
  double PreciseRange(double p, std::int64_t n, std::int64_t a, std::int64_t b, bool logs,         \
                      bool force) noexcept;                                                        \
  int PreciseCompareLower(double p, std::int64_t n, std::int64_t x, double c) noexcept;            \
  bool PreciseTails(double p, std::int64_t n, std::int64_t x, double& lower,                       \
                    double& upper) noexcept;                                                       \
  double ScaledErfc(double z) noexcept;                                                            \
  }
PELLMORA_LARGE_N_DECLARE(Portable)
#ifdef PELLMORA_LARGE_N_HAS_FMA
PELLMORA_LARGE_N_DECLARE(Fma)
#endif
#undef PELLMORA_LARGE_N_DECLARE

#ifdef PELLMORA_LARGE_N_HAS_FMA
namespace {

// Read once when the program loads, not tested for its initialisation on every call.
const bool kWithFma = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("fma") != 0;
}();

bool WithFma() noexcept { return kWithFma; }

}  // namespace
#define PELLMORA_LARGE_N_CALL(NAME, ...) \
  (WithFma() ? Fma::NAME(__VA_ARGS__) : Portable::NAME(__VA_ARGS__))
#else
#define PELLMORA_LARGE_N_CALL(NAME, ...) Portable::NAME(__VA_ARGS__)
#endif

TailResult LowerTail(double p, std::int64_t n, std::int64_t x, Output output,
                     bool accurate) noexcept {
  return PELLMORA_LARGE_N_CALL(LowerTail, p, n, x, output, accurate);
}

TailResult UpperTail(double p, std::int64_t n, std::int64_t x, Output output,
                     bool accurate) noexcept {
  return PELLMORA_LARGE_N_CALL(UpperTail, p, n, x, output, accurate);
}

TailPair Tails(double p, std::int64_t n, std::int64_t x, Output output) noexcept {
  return PELLMORA_LARGE_N_CALL(Tails, p, n, x, output);
}

TailResult Point(double p, std::int64_t n, std::int64_t x, Output output) noexcept {
  return PELLMORA_LARGE_N_CALL(Point, p, n, x, output);
}

TailResult UpperBy(Method method, double p, std::int64_t n, std::int64_t k) noexcept {
  return PELLMORA_LARGE_N_CALL(UpperBy, method, p, n, k);
}

double TermBy(bool fallingProduct, double p, std::int64_t n, std::int64_t k) noexcept {
  return PELLMORA_LARGE_N_CALL(TermBy, fallingProduct, p, n, k);
}

// The wide evaluation stops at its cap only near the mean beyond n of about 10^15, and only where
// the pairs' bound straddles a rounding boundary, about once in 2^47 inputs: there the fast
// path's accurate value stands in, within an ulp or two.
double CorrectlyRounded(Quantity quantity, double p, std::int64_t n, std::int64_t x,
                        bool logs) noexcept {
  const double value = PELLMORA_LARGE_N_CALL(Precise, quantity, p, n, x, logs);
  if (!std::isnan(value)) {
    return value;
  }
  const double wide = Wide::CorrectlyRounded(quantity, p, n, x, logs);
  if (!std::isnan(wide)) {
    return wide;
  }
  const Output output = logs ? Output::kLog : Output::kValue;
  switch (quantity) {
    case Quantity::kLower:
      return LowerTail(p, n, x, output, true).value;
    case Quantity::kUpper:
      return UpperTail(p, n, x, output, true).value;
    case Quantity::kPoint:
      break;
  }
  return Point(p, n, x, output).value;
}

double RangeCorrectlyRounded(double p, std::int64_t n, std::int64_t a, std::int64_t b,
                             bool logs) noexcept {
  const double value = PELLMORA_LARGE_N_CALL(PreciseRange, p, n, a, b, logs, false);
  if (!std::isnan(value)) {
    return value;
  }
  const double wide = Wide::RangeCorrectlyRounded(p, n, a, b, logs);
  return std::isnan(wide) ? PELLMORA_LARGE_N_CALL(PreciseRange, p, n, a, b, logs, true) : wide;
}

int CompareLowerTail(double p, std::int64_t n, std::int64_t x, double c) noexcept {
  // Below n the tail lies strictly between 0 and 1, however close to either.
  if (c <= 0.0 || c >= 1.0) {
    return c <= 0.0 ? 1 : -1;
  }
  if (p == 0.5 && 2 * x + 1 == n) {
    // The two halves of a fair coin's odd n: exactly 1/2, which no bound settles.
    return c < 0.5 ? 1 : (c > 0.5 ? -1 : 0);
  }
  const int sign = PELLMORA_LARGE_N_CALL(PreciseCompareLower, p, n, x, c);
  return sign != 0 ? sign : Wide::CompareLowerTail(p, n, x, c);
}

void CorrectlyRoundedTails(double p, std::int64_t n, std::int64_t x, double& lower,
                           double& upper) noexcept {
  if (!PELLMORA_LARGE_N_CALL(PreciseTails, p, n, x, lower, upper)) {
    lower = CorrectlyRounded(Quantity::kLower, p, n, x, false);
    upper = CorrectlyRounded(Quantity::kUpper, p, n, x, false);
  }
}

double ScaledErfc(double z) noexcept { return Portable::ScaledErfc(z); }

std::vector<Variant> Variants() {
  std::vector<Variant> variants{{"portable", Portable::LowerTail, Portable::UpperTail,
                                 Portable::Tails, Portable::Point, Portable::UpperBy,
                                 Portable::Precise}};
#ifdef PELLMORA_LARGE_N_HAS_FMA
  if (WithFma()) {
    variants.push_back({"fma", Fma::LowerTail, Fma::UpperTail, Fma::Tails, Fma::Point, Fma::UpperBy,
                        Fma::Precise});
  }
#endif
  return variants;
}

}  // namespace Pellmora::LargeN
