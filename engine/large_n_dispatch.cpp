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

double CorrectlyRounded(Quantity quantity, double p, std::int64_t n, std::int64_t x,
                        bool logs) noexcept {
  const double value = PELLMORA_LARGE_N_CALL(Precise, quantity, p, n, x, logs);
  return std::isnan(value) ? Wide::CorrectlyRounded(quantity, p, n, x, logs) : value;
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
