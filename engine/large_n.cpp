#include "engine/internal.hpp"

#include <boost/math/policies/error_handling.hpp>
#include <boost/math/policies/policy.hpp>
#include <boost/math/tools/fraction.hpp>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace Pellmora::LargeN {
namespace {

// Everything is evaluated in long double (64-bit significand on x86-64): n * p then
// carries a relative error of 5e-20, which keeps the deviance below good to ~1e-14
// even where its terms are of size 2^31.
using Real = long double;

// log(m!) - log(sqrt(2 pi) m^(m + 1/2) e^-m), the error of Stirling's formula.
Real StirlingError(std::int32_t m) {
  if (m < 16) {
    const Real mm = m;
    if (m == 0) {
      return 1.0L - std::log(std::sqrt(2.0L * std::numbers::pi_v<Real>));
    }
    return std::lgamma(mm + 1.0L) - (mm + 0.5L) * std::log(mm) + mm -
           std::log(std::sqrt(2.0L * std::numbers::pi_v<Real>));
  }
  // Asymptotic series 1/12m - 1/360m^3 + ...; from m = 16 the omitted terms are
  // below 1e-19 of the result.
  const Real inverse = 1.0L / static_cast<Real>(m);
  const Real inverse2 = inverse * inverse;
  constexpr Real k1 = 1.0L / 12.0L;
  constexpr Real k3 = 1.0L / 360.0L;
  constexpr Real k5 = 1.0L / 1260.0L;
  constexpr Real k7 = 1.0L / 1680.0L;
  constexpr Real k9 = 1.0L / 1188.0L;
  constexpr Real k11 = 691.0L / 360360.0L;
  constexpr Real k13 = 1.0L / 156.0L;
  return (k1 -
          inverse2 *
              (k3 -
               inverse2 *
                   (k5 - inverse2 * (k7 - inverse2 * (k9 - inverse2 * (k11 - inverse2 * k13)))))) *
         inverse;
}

// Loader's deviance term x log(x / m) + m - x, summed as a series where x is near m
// so that the result keeps its relative accuracy when it is small.
Real Deviance(Real x, Real m) {
  if (std::fabs(x - m) < 0.1L * (x + m)) {
    const Real v = (x - m) / (x + m);
    const Real v2 = v * v;
    Real s = (x - m) * v;
    Real term = 2.0L * x * v;
    for (int j = 1; j < 1000; ++j) {
      term *= v2;
      const Real next = s + term / (2 * j + 1);
      if (next == s) {
        break;
      }
      s = next;
    }
    return s;
  }
  return x * std::log(x / m) + m - x;
}

// The terms of the continued fraction of DiDonato and Morris for I_x(a, b):
// I_x(a, b) = x^a y^b / B(a, b) / (b0 + a1 / (b1 + a2 / (b2 + ...))).
class BetaFraction {
 public:
  using result_type = std::pair<Real, Real>;

  BetaFraction(Real a, Real b, Real x, Real y) : a_(a), b_(b), x_(x), y_(y) {}

  result_type operator()() {
    const Real m = m_++;
    if (m == 0) {
      // b0 alone; the general terms would divide 0 by 0 for a = 1.
      return {0.0L, a_ * (a_ * y_ - b_ * x_ + 1.0L) / (a_ + 1.0L)};
    }
    const Real d = a_ + 2.0L * m - 1.0L;
    const Real an = (a_ + m - 1.0L) * (a_ + b_ + m - 1.0L) * m * (b_ - m) * x_ * x_ / (d * d);
    const Real bn =
        m + m * (b_ - m) * x_ / d +
        (a_ + m) * (a_ * y_ - b_ * x_ + 1.0L + m * (2.0L - x_)) / (a_ + 2.0L * m + 1.0L);
    return {an, bn};
  }

 private:
  Real a_;
  Real b_;
  Real x_;
  Real y_;
  std::int64_t m_ = 0;
};

// The steps the fraction may take before it is given up as not converging; it takes about
// sqrt(n) / 7 at the worst inputs, about 6600 for the largest n.
using FractionPolicy =
    boost::math::policies::policy<boost::math::policies::max_series_iterations<10'000'000>>;

FractionResult Fraction(Real a, Real b, Real x, Real y) {
  BetaFraction terms(a, b, x, y);
  std::uintmax_t steps = boost::math::policies::get_max_series_iterations<FractionPolicy>();
  const Real value =
      boost::math::tools::continued_fraction_b(terms, std::numeric_limits<Real>::epsilon(), steps);
  boost::math::policies::check_series_iterations<Real>("Pellmora::LargeN::Fraction<%1%>", steps,
                                                       FractionPolicy());
  return {value, steps};
}

// Prob(Sn >= k) for 1 <= k <= n where k >= (n + 1) p, so that it is at most about 1/2:
// I_p(k, n - k + 1), whose prefix p^k q^(n-k+1) / B(k, n - k + 1) is k q Prob(Sn = k).
FractionResult SmallUpper(std::int32_t k, std::int32_t n, Real p, Real q) {
  const Real pmf = BinomialPmf(k, n, p, q);
  if (pmf == 0.0L) {
    return {0.0L, 0};
  }
  const Real a = k;
  const Real b = static_cast<Real>(n - k) + 1.0L;
  const FractionResult fraction = Fraction(a, b, p, q);
  return {static_cast<Real>(k) * q * pmf / fraction.value, fraction.steps};
}

// Prob(Sn <= k) for 0 <= k <= n - 1 where k + 1 <= (n + 1) p: I_q(n - k, k + 1),
// whose prefix is (n - k) p Prob(Sn = k).
FractionResult SmallLower(std::int32_t k, std::int32_t n, Real p, Real q) {
  const Real pmf = BinomialPmf(k, n, p, q);
  if (pmf == 0.0L) {
    return {0.0L, 0};
  }
  const Real a = n - k;
  const Real b = static_cast<Real>(k) + 1.0L;
  const FractionResult fraction = Fraction(a, b, q, p);
  return {static_cast<Real>(n - k) * p * pmf / fraction.value, fraction.steps};
}

FractionResult Complement(const FractionResult& tail) { return {1.0L - tail.value, tail.steps}; }

}  // namespace

long double BinomialPmf(std::int32_t k, std::int32_t n, long double p, long double q) {
  if (k == 0) {
    return std::exp(static_cast<Real>(n) * std::log1p(-p));
  }
  if (k == n) {
    return std::exp(static_cast<Real>(n) * std::log(p));
  }
  const Real nn = n;
  const Real kk = k;
  const Real rest = n - k;
  const Real exponent = StirlingError(n) - StirlingError(k) - StirlingError(n - k) -
                        Deviance(kk, nn * p) - Deviance(rest, nn * q);
  return std::exp(exponent) * std::sqrt(nn / (2.0L * std::numbers::pi_v<Real> * kk * rest));
}

FractionResult LowerTailFraction(double p, std::int32_t n, std::int32_t x) {
  const Real q = 1.0L - static_cast<Real>(p);
  if (x == 0) {
    return {BinomialPmf(0, n, p, q), 0};
  }
  // The side that converges: Prob(Sn <= x) itself when it is the smaller tail, else
  // one minus the smaller tail Prob(Sn >= x + 1), which is then below about 1/2.
  if (static_cast<Real>(x) + 1.0L <= (static_cast<Real>(n) + 1.0L) * p) {
    return SmallLower(x, n, p, q);
  }
  return Complement(SmallUpper(x + 1, n, p, q));
}

FractionResult UpperTailFraction(double p, std::int32_t n, std::int32_t x) {
  const Real q = 1.0L - static_cast<Real>(p);
  if (x == n) {
    return {BinomialPmf(n, n, p, q), 0};
  }
  if (static_cast<Real>(x) >= (static_cast<Real>(n) + 1.0L) * p) {
    return SmallUpper(x, n, p, q);
  }
  return Complement(SmallLower(x - 1, n, p, q));
}

}  // namespace Pellmora::LargeN
