// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "engine/direct_sums.hpp"

#include "engine/internal.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// The direct sums give the bits of the term-by-term loop of ProbPattern * Combi, at a
// fraction of its cost. What the loop repeats is computed once per call: the quotients
// q[i] = (m - i) / i that every coefficient multiplies by, and log(p) and log(1 - p).
// Combi(n, k) is q[1] (q[2] (... (q[k] 1.0))): the chain of k multiplies by q[i] for
// i = k down to 1. The chains of neighbouring k are independent, so a block of them runs
// side by side in vector lanes, lane l holding the chain of k0 + l, and at each i every
// lane whose chain has reached i multiplies by the same q[i], so one broadcast feeds the
// whole block. Multiplication is correctly rounded in every vector width: the lanes give
// Combi's bits.

namespace Pellmora {
namespace {

// Every lane x: 1.0 * x is x, so this compiles to a bare broadcast. (An out parameter: a
// function returning a vector wider than the baseline's registers would change the ABI.)
template <typename Vec>
[[gnu::always_inline]] inline void Splat(Vec& v, double x) {
  v = Vec{} + 1.0;
  v *= x;
}

// q[i] for 1 <= i < n; Combi(n, n) is 1 and needs none. Division is correctly rounded in
// vectors too, so the table is filled a vector at a time.
class Quotients {
 public:
  template <typename Vec>
  [[gnu::always_inline]] void Fill(std::int32_t n) {
    constexpr int kWidth = sizeof(Vec) / sizeof(double);
    Vec m;
    Splat(m, static_cast<double>(n) + 1.0);
    Vec i = Vec{} + 1.0;
    for (int w = 0; w < kWidth; ++w) {
      i[w] += w;
    }
    for (std::int32_t first = 1; first < n; first += kWidth) {
      const Vec q = (m - i) / i;
      std::memcpy(values_ + first, &q, sizeof q);
      i += static_cast<double>(kWidth);
    }
  }

  double operator[](std::int32_t i) const { return values_[i]; }

 private:
  // Filled on every call, so left uninitialised; the last vector may run past n - 1.
  double values_[kMaxDirectN + 8];
};

// ProbPattern with its two logarithms taken once; the same cases, comparisons and
// operations in the same order, so the same exponentials of the same arguments.
class Pattern {
 public:
  Pattern(double p, std::int32_t n)
      : p_(p),
        n_(n),
        logP_(p <= 0.0 ? 0.0 : std::log(p)),
        logQ_(p >= 1.0 ? 0.0 : std::log(1.0 - p)) {}

  double operator()(std::int32_t k) {
    if (k == 0) {
      return p_ >= 1.0 ? 0.0 : std::exp(logQ_ * n_);
    }
    if (k == n_) {
      return p_ <= 0.0 ? 0.0 : std::exp(logP_ * n_);
    }
    if (p_ <= 0.0 || p_ >= 1.0) {
      return 0.0;
    }
    const std::int32_t failures = n_ - k;
    const double t = logQ_ * failures;
    return Exp(logP_ * k + t);
  }

 private:
  // exp is a function of its argument alone, so a repeated argument may reuse its value.
  // Near p = 1/2 the arguments take only a few values, and above n = 1020 their
  // exponentials are subnormal, which the processor produces on a slow path.
  double Exp(double argument) {
    for (Remembered& slot : remembered_) {
      if (slot.argument == argument) {
        return slot.value;
      }
    }
    Remembered& slot = remembered_[next_];
    next_ ^= 1;
    slot = {argument, std::exp(argument)};
    return slot.value;
  }

  struct Remembered {
    double argument;
    double value;
  };

  double p_;
  std::int32_t n_;
  double logP_;  // unused when p <= 0
  double logQ_;  // unused when p >= 1
  // NaN matches no argument, so the slots start empty.
  Remembered remembered_[2] = {{std::nan(""), 0.0}, {std::nan(""), 0.0}};
  int next_ = 0;
};

// Combi(n, k0 + l) into out[l] for the lanes l < kLanes with k0 + l <= last, where
// 1 <= k0 <= last < n; the other lanes hold no coefficient.
template <typename Vec, int kLanes>
[[gnu::always_inline]] inline void Chains(const Quotients& q, std::int32_t k0, std::int32_t last,
                                          double* out) {
  constexpr int kWidth = sizeof(Vec) / sizeof(double);
  constexpr int kVectors = kLanes / kWidth;
  static_assert(kLanes % kWidth == 0);
  Vec r[kVectors];
  Vec lane[kVectors];  // lane numbers, exact in double
#pragma GCC unroll 16
  for (int v = 0; v < kVectors; ++v) {
    r[v] = Vec{} + 1.0;
    double numbers[kWidth];
    for (int w = 0; w < kWidth; ++w) {
      numbers[w] = v * kWidth + w;
    }
    std::memcpy(&lane[v], numbers, sizeof numbers);
  }
  // Above k0 only the lanes whose chains have started multiply: at i = k0 + t those with
  // l >= t. Only the vector holding lane t needs the mask; those above it are all under
  // way and those below it have not started.
  for (std::int32_t i = last; i > k0; --i) {
    Vec qi;
    Splat(qi, q[i]);
    const std::int32_t t = i - k0;
    const double started = t;
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) {
      if (v * kWidth >= t) {
        r[v] = qi * r[v];
      } else if (v * kWidth + kWidth > t) {
        r[v] = lane[v] >= started ? qi * r[v] : r[v];
      }
    }
  }
  for (std::int32_t i = k0; i >= 1; --i) {
    Vec qi;
    Splat(qi, q[i]);
#pragma GCC unroll 16
    for (int v = 0; v < kVectors; ++v) {
      r[v] = qi * r[v];
    }
  }
#pragma GCC unroll 16
  for (int v = 0; v < kVectors; ++v) {
    std::memcpy(out + static_cast<std::ptrdiff_t>(v) * kWidth, &r[v], sizeof r[v]);
  }
}

// The coefficients of the lanes k0 ... last of a block (k0 <= last <= n).
template <typename Vec, int kLanes>
[[gnu::always_inline]] inline void Coefficients(const Quotients& q, std::int32_t n, std::int32_t k0,
                                                std::int32_t last, double* c) {
  std::int32_t from = k0;
  if (from == 0) {
    c[0] = 1.0;
    from = 1;
  }
  const std::int32_t chainsTo = std::min(last, n - 1);
  if (from <= chainsTo) {
    Chains<Vec, kLanes>(q, from, chainsTo, c + (from - k0));
  }
  if (last == n) {
    c[n - k0] = 1.0;
  }
}

// pp * combi. Where p^k (1 - p)^(n - k) is subnormal (for n above about 1020 at p near 1/2,
// every term) the product would take the processor's slow path for subnormal operands,
// several times the cost of the term's share of the chains. The same rounded product comes
// from pp's integer significand M (pp = M 2^-1074): RN(M 2^-64 combi) is RN(pp combi) scaled
// by 2^1010 wherever the latter is normal, and the scaling back is then exact. A product in
// the subnormal range itself is formed directly. (pp is never negative; NaN is not
// subnormal.)
inline double Term(double pp, double combi) {
  const auto bits = std::bit_cast<std::uint64_t>(pp);
  if (bits >> 52 == 0) {
    const double scaled = static_cast<double>(bits) * 0x1p-64 * combi;
    if (scaled >= 0x1p-12) {
      return scaled * 0x1p-1010;
    }
  }
  return pp * combi;
}

// Adds the terms k0 ... last of a sum to s, from last down when kFromTop, else from k0 up, in
// the plain loops' order. A block whose terms all underflowed (or p is 0 or 1) adds only +0.0
// and leaves the sum as it is, so its coefficients are not needed.
template <typename Vec, int kLanes, bool kFromTop>
[[gnu::always_inline]] inline void AddBlock(Pattern& pattern, const Quotients& q, std::int32_t n,
                                            std::int32_t k0, std::int32_t last, double& s) {
  double pp[kLanes];
  double c[kLanes + 1];
  bool any = false;
  for (std::int32_t j = 0; j <= last - k0; ++j) {
    const std::int32_t k = kFromTop ? last - j : k0 + j;
    pp[k - k0] = pattern(k);
    any = any || pp[k - k0] != 0.0;
  }
  if (!any) {
    return;
  }
  Coefficients<Vec, kLanes>(q, n, k0, last, c);
  for (std::int32_t j = 0; j <= last - k0; ++j) {
    const std::int32_t k = kFromTop ? last - j : k0 + j;
    s = Term(pp[k - k0], c[k - k0]) + s;
  }
}

// k = 0 ... x in blocks of kLanes, the last ending at x; the first block is the short one,
// where the chains are shortest.
template <typename Vec, int kLanes>
[[gnu::always_inline]] inline double Lower(double p, std::int32_t n, std::int32_t x) {
  Pattern pattern(p, n);
  Quotients q;
  q.Fill<Vec>(n);
  double s = 0.0;
  for (std::int32_t k0 = 0, last = x % kLanes; k0 <= x; k0 = last + 1, last += kLanes) {
    AddBlock<Vec, kLanes, false>(pattern, q, n, k0, last, s);
  }
  return s;
}

// k = n ... x in blocks of kLanes from the top.
template <typename Vec, int kLanes>
[[gnu::always_inline]] inline double Upper(double p, std::int32_t n, std::int32_t x) {
  Pattern pattern(p, n);
  Quotients q;
  q.Fill<Vec>(n);
  double s = 0.0;
  for (std::int32_t top = n; top >= x; top -= kLanes) {
    AddBlock<Vec, kLanes, true>(pattern, q, n, std::max(top - kLanes + 1, x), top, s);
  }
  return s;
}

// Two-wide vectors run on every x86-64 (SSE2) and map to NEON or scalar code elsewhere;
// 16 lanes keep eight independent products in flight within 16 registers.
using Vec2 = double __attribute__((vector_size(16)));

double LowerBaseline(double p, std::int32_t n, std::int32_t x) { return Lower<Vec2, 16>(p, n, x); }
double UpperBaseline(double p, std::int32_t n, std::int32_t x) { return Upper<Vec2, 16>(p, n, x); }

// AVX2 and AVX-512 where the processor and the system support them (GCC's check includes
// the system's saving of the wide registers); eight vectors of lanes, as above. On Windows
// GCC does not align the stack to the 32 or 64 bytes that it may store wide registers
// with, so there only when the build has the assembler make every such move an unaligned
// one (PELLMORA_UNALIGNED_VECTOR_MOVES, set by engine/CMakeLists.txt).
#if (defined(__x86_64__) || defined(__i386__)) && \
    (!defined(_WIN32) || defined(PELLMORA_UNALIGNED_VECTOR_MOVES))
#define PELLMORA_DIRECT_SUMS_WIDE 1
using Vec4 = double __attribute__((vector_size(32)));
using Vec8 = double __attribute__((vector_size(64)));

[[gnu::target("avx2")]] double LowerAvx2(double p, std::int32_t n, std::int32_t x) {
  return Lower<Vec4, 32>(p, n, x);
}
[[gnu::target("avx2")]] double UpperAvx2(double p, std::int32_t n, std::int32_t x) {
  return Upper<Vec4, 32>(p, n, x);
}
[[gnu::target("avx512f")]] double LowerAvx512(double p, std::int32_t n, std::int32_t x) {
  return Lower<Vec8, 64>(p, n, x);
}
[[gnu::target("avx512f")]] double UpperAvx512(double p, std::int32_t n, std::int32_t x) {
  return Upper<Vec8, 64>(p, n, x);
}
#endif

// The paths the processor can run, the widest first, without allocating: the tails may
// not throw.
struct Available {
  std::array<DirectSums::Path, 3> paths;
  std::size_t count = 0;
};

Available Supported() noexcept {
  Available available{};
  const auto add = [&](DirectSums::Path path) { available.paths[available.count++] = path; };
#ifdef PELLMORA_DIRECT_SUMS_WIDE
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") != 0) {
    add({"avx512", LowerAvx512, UpperAvx512});
  }
  if (__builtin_cpu_supports("avx2") != 0) {
    add({"avx2", LowerAvx2, UpperAvx2});
  }
#endif
  add({"baseline", LowerBaseline, UpperBaseline});
  return available;
}

const DirectSums::Path& Chosen() noexcept {
  static const DirectSums::Path path = Supported().paths[0];
  return path;
}

}  // namespace

namespace DirectSums {

std::vector<Path> Paths() {
  const Available available = Supported();
  return {available.paths.begin(),
          available.paths.begin() + static_cast<std::ptrdiff_t>(available.count)};
}

}  // namespace DirectSums

double LowerTailSum(double p, std::int32_t n, std::int32_t x) noexcept {
  return n <= kMaxDirectN ? Chosen().lower(p, n, x) : PlainSums::Lower(p, n, x);
}

double UpperTailSum(double p, std::int32_t n, std::int32_t x) noexcept {
  return n <= kMaxDirectN ? Chosen().upper(p, n, x) : PlainSums::Upper(p, n, x);
}

}  // namespace Pellmora

namespace Pellmora::PlainSums {

double Lower(double p, std::int32_t n, std::int32_t x) noexcept {
  double s = 0.0;
  for (std::int32_t k = 0; k <= x; ++k) {
    s = ProbPattern(p, n, k) * Combi(n, k) + s;
  }
  return s;
}

double Upper(double p, std::int32_t n, std::int32_t x) noexcept {
  double s = 0.0;
  for (std::int32_t k = n; k >= x; --k) {
    s = ProbPattern(p, n, k) * Combi(n, k) + s;
  }
  return s;
}

}  // namespace Pellmora::PlainSums
