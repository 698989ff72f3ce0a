#include "engine/internal.hpp"
#include "engine/saddle_coefficients.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

namespace Pellmora::LargeN {
namespace {

// The exponents are built in long double (64-bit significand on x86-64); the parts that
// only scale a result that is already right to ~1e-17 are in double, which is faster.
using Real = long double;

// log(m!) - log(sqrt(2 pi) m^(m + 1/2) e^-m) for m = 0 ... 15, from 40-digit log-gamma
// (mpmath); at m = 0, where the formula has no value, the value at m = 1 (0! = 1!).
constexpr Real kStirlingErrorSmall[16] = {
    0.08106146679532725821967026L,  0.08106146679532725821967026L,  0.04134069595540929409382208L,
    0.02767792568499833914878929L,  0.02079067210376509311152277L,  0.01664469118982119216319487L,
    0.01387612882307074799874573L,  0.01189670994589177009505572L,  0.01041126526197209649747857L,
    0.009255462182712732917728637L, 0.008330563433362871256469319L, 0.007573675487951840794972024L,
    0.006942840107209529865664153L, 0.006408994188004207068439631L, 0.005951370112758847735624416L,
    0.00555473355196280137103869L};

// The error of Stirling's formula, as above, in double: the exponents need it to 1e-17
// absolute, and it is below 0.09. From m = 16 on, the terms of the asymptotic series
// 1/12m - 1/360m^3 + ... left out are below 2e-18.
double StirlingErrorDouble(std::int64_t m) {
  if (m < 16) {
    return static_cast<double>(kStirlingErrorSmall[m]);
  }
  const double inverse = 1.0 / static_cast<double>(m);
  const double inverse2 = inverse * inverse;
  const double series =
      1.0 / 1260 - inverse2 * (1.0 / 1680 - inverse2 * (1.0 / 1188 - inverse2 * (691.0 / 360360)));
  return (1.0 / 12 - inverse2 * (1.0 / 360 - inverse2 * series)) * inverse;
}

// 1 / (2 j + 1) for j = 0 ... 31.
constexpr std::array<double, 32> kOddReciprocal = [] {
  std::array<double, 32> table{};
  for (int j = 0; j < 32; ++j) {
    table[j] = 1.0 / (2 * j + 1);
  }
  return table;
}();

// power / (2 j + 1) + power w / (2 j + 3) + ... for 0 <= w < 1 / 16, in double: at most 30
// terms reach 1e-18 of the first.
double OddSeries(double w, double power, int j) {
  double series = 0.0;
  for (; j < 32; ++j) {
    const double next = series + power * kOddReciprocal[j];
    if (next == series) {
      break;
    }
    series = next;
    power *= w;
  }
  return series;
}

// log(u) for u > 0 to about 1e-19 absolute, cheaper than the library's long double
// logarithm: u = 2^e f with 2^(-1/4) <= f < 2^(1/4) (f scaled by 2^(1/2) where needed,
// which costs 2^-64 of f), and log f = 2 atanh(s), s = (f - 1) / (f + 1), |s| < 0.087, by
// 2 s + 2 s^3 / 3 in long double and the rest, 2 s^5 / 5 + ..., below 1.2e-5 of the whole,
// in double: seven terms, to 2 s^17 / 17, reach 4e-16 of it.
Real Log(Real u) {
  constexpr Real kRoot2 = std::numbers::sqrt2_v<Real>;
  // frexpl is a library call: the x87 format's exponent field is read and set directly.
  static_assert(std::numeric_limits<Real>::digits == 64 && sizeof(Real) >= 10);
  std::uint16_t field = 0;
  std::memcpy(&field, reinterpret_cast<const unsigned char*>(&u) + 8, sizeof field);
  const int e = static_cast<int>(field) - 0x3ffe;
  Real f = u;
  const std::uint16_t half = 0x3ffe;  // 1/2 <= f < 1
  std::memcpy(reinterpret_cast<unsigned char*>(&f) + 8, &half, sizeof half);
  Real shift = 0.0L;              // in units of ln 2
  if (f < 0.5946035575013605L) {  // 2^(-3/4)
    f *= 2.0L;
    shift = static_cast<Real>(e) - 1.0L;
  } else if (f < 0.8408964152537145L) {  // 2^(-1/4)
    f *= kRoot2;
    shift = static_cast<Real>(e) - 0.5L;
  } else {
    shift = static_cast<Real>(e);
  }
  const Real s = (f - 1.0L) / (f + 1.0L);
  const Real s2 = s * s;
  const double w = static_cast<double>(s2);
  const double w2 = w * w;
  const double low = (2.0 / 5 + w * (2.0 / 7)) + w2 * (2.0 / 9 + w * (2.0 / 11));
  const double high = (2.0 / 13 + w * (2.0 / 15)) + w2 * (2.0 / 17);
  const double rest = static_cast<double>(s * s2) * w * (low + w2 * w2 * high);
  return shift * std::numbers::ln2_v<Real> +
         (2.0L * s + 2.0L * s * s2 / 3.0L + static_cast<Real>(rest));
}

// Loader's deviance term x log(x / m) + m - x, given d = x - m to full precision. Where x is
// near m (|v| < 0.25 with v = d / (x + m)) by its series d v + d (1 + v) (v^2 / 3 + v^4 / 5 +
// ...), so that the result keeps its relative accuracy when it is small: the first terms in
// long double, the rest, below v^4 / 5 of the whole, in double. Else by the logarithm.
Real Deviance(Real x, Real m, Real d) {
  const Real sum = x + m;
  if (std::fabs(d) < 0.25L * sum) {
    const Real v = d / sum;
    const Real v2 = v * v;
    const Real scale = d * (1.0L + v);
    const double w = static_cast<double>(v2);
    return d * v + scale * v2 / 3.0L +
           static_cast<Real>(static_cast<double>(scale) * OddSeries(w, w * w, 2));
  }
  return x * Log(1.0L + d / m) - d;
}

// count - trials * p without rounding the product: the smaller of p and q = 1 - p is a double
// (the caller's p, or 1 - p where that is exact), and its two 26-bit halves times
// trials < 2^32 fit the 64-bit significand. Rounding n p instead would cost up to 2e-11
// absolute in the difference at n = 2^31, which is 1e-14 relative in a tail 10 standard
// deviations out.
Real Excess(Real count, Real trials, Real p, Real q) {
  const bool direct = p <= q;
  const double exact = static_cast<double>(direct ? p : q);
  const double split = exact * 134217729.0;  // 2^27 + 1
  const double high = split - (split - exact);
  const double low = exact - high;
  if (direct) {
    return (count - trials * high) - trials * low;
  }
  return (count - trials) + trials * high + trials * low;
}

// e with t = 2^e f, 1 <= f < 2, for a positive normal t.
int BinaryExponent(double t) {
  return static_cast<int>((std::bit_cast<std::uint64_t>(t) >> 52) & 0x7ff) - 1023;
}

// log(p) where the smaller of p and q = 1 - p is exact. For q below 2^-10, 1 - q is not
// exact in long double, so the series -(q + q^2 / 2 + q^3 / 3 + ...): eight terms reach
// 2^-64 of the first, and those after q^2 / 2, below 3.3e-7 of the whole, are summed in
// double. From 2^-10 on, 1 - q is exact.
Real LogOf(Real p, Real q) {
  if (p <= q) {
    return Log(p);
  }
  if (q < 0x1p-10L) {
    const double t = static_cast<double>(q);
    const double rest =
        t * (1.0 / 3 + t * (1.0 / 4 + t * (1.0 / 5 + t * (1.0 / 6 + t * (1.0 / 7 + t / 8)))));
    return -(q + q * q * (0.5L + static_cast<Real>(rest)));
  }
  return Log(1.0L - q);
}

// e^x to double precision for a long double x <= 0: exp of its leading double times the
// first-order correction. Below e^-708 the double exp would be subnormal, whose arithmetic is
// slow, so it is taken 2^128 higher and scaled back in long double. 0 below -800, where even
// 2^32 times the result rounds to 0.
Real Exp(Real x) {
  if (x < -800.0L) {
    return 0.0L;
  }
  const bool low = x < -708.0L;
  const Real y = low ? x + 128.0L * std::numbers::ln2_v<Real> : x;
  const double lead = static_cast<double>(y);
  const Real e = static_cast<Real>(std::exp(lead)) * (1.0L + (y - lead));
  return low ? e * 0x1p-128L : e;
}

// Prob(Sn >= k) = I_p(a, b), a = k, b = n - k + 1, from its prefix p^a q^b / B(a, b) = k q pmf
// and the continued fraction of DiDonato and Morris, I = prefix / (b0 + a1 / (b1 + ...)), with
//   a_m = (a + m - 1) (a + b + m - 1) m (b - m) p^2 / (a + 2m - 1)^2,
//   b_m = m + m (b - m) p / (a + 2m - 1) + (a + m) (c + m (2 - p)) / (a + 2m + 1),
// c = a q - b p + 1 and b0 = a c / (a + 1). Level m multiplied by (a + 2m - 1) (a + 2m + 1), and
// the whole by a + 1, has polynomial terms, and its convergents A_m / B_m follow the
// three-term recurrence X_m = b_m X_(m-1) + a_m X_(m-2). Here k >= (n + 1) p, so c >= 1 and
// every term is positive until a_b = 0 ends the fraction: the recurrence adds only positive
// numbers, which keeps its rounding to a few ulps over the few steps it takes (its tails stay
// within 1.1e-15 of the 50-digit sweep). It needs one division a step, for the convergence test,
// which the next step does not wait for; Lentz's method divides twice a step on the critical
// path, which made it about twice as slow. A and B grow by far less than 2^300 a step and are
// scaled down by 2^-512, exactly, before they overflow. The convergents fall on either side of the
// value in turn, so the last change bounds the error: it stops below epsilon relative, or
// below `absolute` in the tail, whichever is reached first; the tail is at most the prefix
// over b0, as the value is above b0.
TailResult Fraction(std::int32_t k, std::int32_t n, Real p, Real q, Real pmf, Real excess,
                    double absolute) {
  const double a = k;
  const double b = static_cast<double>(n - k) + 1.0;
  const double x = static_cast<double>(p);
  // c = a q - b p + 1 = k - (n + 1) p + 1 from the unrounded difference: a q and b p are both
  // near n p q at the mean and would leave c with their rounding, 1e-13 of it at n = 2^31.
  const double c = static_cast<double>(excess) + 1.0;
  // The terms of two steps at a time, in the two lanes of a vector (a scalar operand goes to
  // both), where the recurrence itself runs one step after the other: the terms are two thirds
  // of a step's arithmetic.
  using Lanes = double __attribute__((vector_size(16)));
  const double x2 = x * x;
  const double twoMinusX = 2.0 - x;
  const double aMinus1 = a - 1.0;
  const double abMinus1 = a + b - 1.0;
  double before = 1.0;  // A_(m-2), then B_(m-2)
  double beforeB = 0.0;
  double last = a * c;  // A_(m-1), B_(m-1)
  double lastB = 1.0;
  double value = last;
  // a + 2m - 3, the factor level m - 1 gave a_m; 1 for m = 1, as the whole is scaled by a + 1.
  double previousLow = 1.0;
  const Real prefix = static_cast<Real>(k) * q * pmf * static_cast<Real>(a + 1.0);
  const double tolerance = std::max(std::numeric_limits<double>::epsilon(),
                                    absolute * last / static_cast<double>(prefix));
  std::uintmax_t m = 1;
  // One step of the recurrence; true once the convergents have settled, or the fraction has
  // ended at a_b = 0 and this convergent is its value.
  const auto step = [&](double bm, double am, double rest) {
    const double next = bm * last + am * before;
    const double nextB = bm * lastB + am * beforeB;
    before = last;
    beforeB = lastB;
    last = next;
    lastB = nextB;
    if (lastB > 0x1p+512) {
      before *= 0x1p-512;
      beforeB *= 0x1p-512;
      last *= 0x1p-512;
      lastB *= 0x1p-512;
    }
    const double updated = last / lastB;
    const bool settled = std::fabs(updated - value) <= tolerance * updated;
    value = updated;
    return settled || rest == 0.0;
  };
  // a_b = 0 ends the fraction at m = b at the latest (b - m is exact), so the loop is finite
  // without a cap; where it is used it settles long before.
  for (;; m += 2) {
    const double first = static_cast<double>(m);
    const Lanes md = {first, first + 1.0};
    const Lanes low = aMinus1 + 2.0 * md;
    const Lanes high = low + 2.0;
    const Lanes rest = b - md;
    const Lanes bm = md * high * (low + rest * x) + (a + md) * (c + md * twoMinusX) * low;
    const Lanes lower = {previousLow, low[0]};
    const Lanes am = lower * high * (aMinus1 + md) * (abMinus1 + md) * md * rest * x2;
    previousLow = low[1];
    if (step(bm[0], am[0], rest[0])) {
      break;
    }
    ++m;
    if (step(bm[1], am[1], rest[1])) {
      break;
    }
    --m;
  }
  return {prefix / static_cast<Real>(value), Method::kFraction, m + 1};
}

// The series below needs both parameters of the beta function at least this large; with
// fewer successes (or failures) the fraction converges in a few steps instead.
constexpr std::int32_t kSeriesMinimum = 40;
// A tail with at most this many terms (k = n - 23 ... n) is summed term by term.
constexpr std::int32_t kTermSumMaximum = 24;

// The part of a deviance beyond its leading term d v: d (1 + v) (v^2 / 3 + v^4 / 5 + ...).
double DevianceRest(double d, double v) { return d * (1.0 + v) * OddSeries(v * v, v * v, 1); }

// D(a, up, e) + D(b, down, -e) with e = a - up = -(b - down) and up + down = a + b (the
// exponent of the pmf and of the series): the deviance series d v + d (1 + v) (v^2 / 3 +
// v^4 / 5 + ...), v = d / (x + m), for both at once. Only the leading terms, whose sum is
// 2 (a + b) e^2 / ((a + up) (b + down)), need the long double while the rest, about d v^2 / 3,
// is below about 0.7 (and |v| < 0.25), where rounding it to double costs at most 2e-16 of the
// result; otherwise (far from the mean) the deviances are taken one by one in long double.
Real SaddleExponent(Real a, Real b, Real up, Real down, Real e) {
  const Real upper = a + up;
  const Real lower = b + down;
  const double d = static_cast<double>(e);
  const double v1 = d / static_cast<double>(upper);
  const double v2 = -d / static_cast<double>(lower);
  if (!(std::fabs(v1) < 0.25 && std::fabs(v2) < 0.25 && std::fabs(d * v1 * v1) <= 2.0 &&
        std::fabs(d * v2 * v2) <= 2.0)) {
    return Deviance(a, up, e) + Deviance(b, down, -e);
  }
  const Real leading = 2.0L * (a + b) * e * e / (upper * lower);
  return leading + static_cast<Real>(DevianceRest(d, v1) + DevianceRest(-d, v2));
}

constexpr double kInvSqrtPi = 0.564189583547756286948;  // 1 / sqrt(pi)

// I_p(k, n - k + 1) = Prob(Sn >= k) for (n + 1) p <= k < n by the uniform expansion of the
// incomplete beta function at its saddle point (Temme 1987): with a = k, b = n - k + 1,
// r = a + b and eta the signed root of twice the integrand's log-distance from its peak,
// I = C int_-inf^eta e^(-r t^2 / 2) F(t) dt. Expanding F in powers of t and integrating
// each power against the Gaussian gives
//   I = e^D / sqrt(pi) sum_m F_m(g) (-sqrt(2 / r))^m J_m(z),  J_m(z) = int_z^inf t^m e^-t^2 dt,
// with z^2 = r eta^2 / 2 the sum of the two deviances, g = (b - a) / sqrt(a b), D the Stirling
// errors of r, a and b, and J_m by J_m = (m - 1) / 2 J_(m-2) + z^(m-1) e^-z^2 / 2 from
// J_0 = sqrt(pi) / 2 erfc(z) and J_1 = e^-z^2 / 2. Term m is about (z^2 / a)^(m/2) of the
// first, so few terms do near the mean, where the fraction is slow. It stops when a pair of
// terms falls below 1e-17 of the sum or below `absolute`, and returns a negative value when
// neither has happened by the last coefficient.
TailResult Series(std::int32_t k, std::int32_t n, Real p, Real q, Real excess, double absolute) {
  const Real a = k;
  const Real b = static_cast<Real>(n - k) + 1.0L;
  const Real r = static_cast<Real>(n) + 1.0L;
  const Real z2 = SaddleExponent(a, b, r * p, r * q, excess);
  const Real zLong = std::sqrt(z2);
  const double z = static_cast<double>(zLong);
  const double e = static_cast<double>(Exp(-z2));
  // erfc at the long double z, from erfc at its double and erfc'(z) = -2 / sqrt(pi) e^-z^2:
  // without the correction, 2 z^2 ulps of z would be lost (1e-14 at z = 7).
  const double k0 = 0.5 * std::erfc(z) - kInvSqrtPi * e * static_cast<double>(zLong - z);
  const double g = static_cast<double>(n - 2 * static_cast<std::int64_t>(k) + 1) /
                   std::sqrt(static_cast<double>(k) * static_cast<double>(b));
  const double h = -std::sqrt(2.0 / static_cast<double>(r));
  // c_m = F_m(g) h^m, taken as h^m g^(m mod 2) P(g^2) for |g| <= 1 and as (h g)^m P'(1 / g^2)
  // above, so that no power of g overflows when p is tiny.
  const bool small = std::fabs(g) <= 1.0;
  const double w = small ? g * g : 1.0 / (g * g);
  const double step = small ? h : h * g;
  const double ez = 0.5 * kInvSqrtPi * e;  // K_m = J_m / sqrt(pi) from here on
  // Term 1 alone; from m = 2 on the rows come in pairs of one length (m even, m + 1), whose
  // polynomials run side by side, and a pair of terms below 1e-17 of the sum ends the series
  // (the terms fall in such pairs).
  const double row1 = Saddle::kCoefficients[Saddle::kRowStart[1]];
  double sum = k0 + step * (small ? row1 * g : row1) * ez;
  double before = k0;  // K_(m-2)
  double last = ez;    // K_(m-1)
  double zPower = 1.0;
  double stepPower = step;
  int m = 2;
  for (; m + 1 < Saddle::kTerms; m += 2) {
    zPower *= z;
    const double kEven = 0.5 * (m - 1) * before + zPower * ez;
    zPower *= z;
    const double kOdd = 0.5 * m * last + zPower * ez;
    before = kEven;
    last = kOdd;
    const double powerEven = stepPower * step;
    stepPower = powerEven * step;
    const double* even = Saddle::kCoefficients + Saddle::kRowStart[m];
    const double* odd = Saddle::kCoefficients + Saddle::kRowStart[m + 1];
    const int length = Saddle::kRowStart[m + 1] - Saddle::kRowStart[m];
    double polyEven = 0.0;
    double polyOdd = 0.0;
    if (small) {
      polyEven = even[length - 1];
      polyOdd = odd[length - 1];
      for (int i = length - 2; i >= 0; --i) {
        polyEven = polyEven * w + even[i];
        polyOdd = polyOdd * w + odd[i];
      }
      polyOdd *= g;
    } else {
      polyEven = even[0];
      polyOdd = odd[0];
      for (int i = 1; i < length; ++i) {
        polyEven = polyEven * w + even[i];
        polyOdd = polyOdd * w + odd[i];
      }
    }
    const double termEven = powerEven * polyEven * kEven;
    const double termOdd = stepPower * polyOdd * kOdd;
    sum += termEven;
    sum += termOdd;
    if (std::fabs(termEven) + std::fabs(termOdd) <= std::max(1e-17 * std::fabs(sum), absolute)) {
      break;
    }
  }
  if (m + 1 >= Saddle::kTerms) {
    return {-1.0L, Method::kSeries, static_cast<std::uintmax_t>(m)};
  }
  m += 2;  // the terms taken, 0 ... m + 1
  const double d = StirlingErrorDouble(static_cast<std::int64_t>(n) + 1) - StirlingErrorDouble(k) -
                   StirlingErrorDouble(static_cast<std::int64_t>(n - k) + 1);
  // |d| < 1 / (12 min(a, b)) < 0.005 here: six terms of e^d reach double precision.
  const double scale =
      std::fabs(d) < 0.005
          ? 1.0 + d * (1.0 + d * (0.5 + d * (1.0 / 6 + d * (1.0 / 24 + d * (1.0 / 120)))))
          : std::exp(d);
  return {static_cast<Real>(scale * sum), Method::kSeries, static_cast<std::uintmax_t>(m)};
}

// Prob(Sn >= k) for 1 <= k <= n where k >= (n + 1) p, so that it is at most about 1/2; the
// series and the fraction may stop once their error is below `absolute` (0: full precision).
TailResult SmallUpper(std::int32_t k, std::int32_t n, Real p, Real q, double absolute = 0.0) {
  const std::int32_t b = n - k + 1;
  if (b <= kTermSumMaximum) {
    // The b terms from k to n, each from the one before.
    Real term = BinomialPmf(k, n, p, q);
    Real sum = term;
    const Real ratio = p / q;
    std::int32_t j = k;
    for (; j < n && term != 0.0L; ++j) {
      term *= ratio * static_cast<Real>(n - j) / static_cast<Real>(j + 1);
      sum += term;
    }
    return {sum, Method::kTermSum, static_cast<std::uintmax_t>(j - k + 1)};
  }
  const double ratio = static_cast<double>(p) / static_cast<double>(q);
  if (k < kSeriesMinimum &&
      static_cast<double>(n - k) * ratio <= static_cast<double>(k + 1) / 16.0) {
    // Far above a tiny mean the terms fall at least 16-fold each: the pmf times 1 + t1 + t2
    // + ..., t_i = t_(i-1) (n - j) / (j + 1) p / q, whose part after the 1, below 1/15 of
    // the whole, is summed in double. At most 14 terms reach 1e-17; cheaper than the
    // fraction's divisions.
    const Real pmf = BinomialPmf(k, n, p, q);
    if (pmf == 0.0L) {
      return {0.0L, Method::kSingleTerm, 0};
    }
    double term = 1.0;
    double rest = 0.0;
    std::int32_t j = k;
    for (; j < n; ++j) {
      term *= ratio * static_cast<double>(n - j) / static_cast<double>(j + 1);
      rest += term;
      if (term <= 1e-17 * rest) {
        break;
      }
    }
    return {pmf + pmf * static_cast<Real>(rest), Method::kTermSum,
            static_cast<std::uintmax_t>(j - k + 1)};
  }
  const Real excess = Excess(k, static_cast<Real>(n) + 1.0L, p, q);
  // Where the series and the fraction meet, from measured steps and times: the fraction
  // takes about n^(1/3) steps at the mean, 65 at three standard deviations and 10 to 14 at
  // ten, whatever n, at about 5 ns a step; the series takes 6 to 14 terms within ten standard
  // deviations once the smaller parameter is above 10^4, but more as the distance from the
  // mean grows relative to it (23 terms at ten standard deviations for n = 1030). Beyond
  // eight standard deviations the fraction is the cheaper at every n (measured at 8.5, 9.5 and
  // 11: 100 to 135 ns a tail, the series 105 to 360 ns), so the series runs within them.
  const double distance2 = static_cast<double>(excess) * static_cast<double>(excess);
  const double variance = static_cast<double>(n) * static_cast<double>(p) * static_cast<double>(q);
  if (k >= kSeriesMinimum && b >= kSeriesMinimum && distance2 < 64.0 * variance) {
    const TailResult series = Series(k, n, p, q, excess, absolute);
    if (series.value >= 0.0L) {
      return series;
    }
  }
  const Real pmf = BinomialPmf(k, n, p, q);
  if (pmf == 0.0L) {
    return {0.0L, Method::kSingleTerm, 0};
  }
  return Fraction(k, n, p, q, pmf, excess, absolute);
}

// Prob(Sn <= k) for 0 <= k <= n - 1 where k + 1 <= (n + 1) p: the same as the failures'
// upper tail, Prob(n - Sn >= n - k), with p and q exchanged.
TailResult SmallLower(std::int32_t k, std::int32_t n, Real p, Real q) {
  return SmallUpper(n - k, n, q, p);
}

// For n up to kMaxDirectN, where the tails serve callers that print all their digits: the
// same smaller tails all in extended precision, rounded once to double at the end, which
// keeps them within two units in the last place; cost does not matter there.
namespace Extended {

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

// The continued fraction of DiDonato and Morris for I_x(a, b),
// I_x(a, b) = x^a y^b / B(a, b) / (b0 + a1 / (b1 + a2 / (b2 + ...))), by Lentz's method. Its
// a_m is 0 at m = b, which ends it there at the latest: at most b <= n + 1 steps.
std::pair<Real, std::uintmax_t> Fraction(Real a, Real b, Real x, Real y) {
  constexpr Real kTiny = 0x1p-16000L;
  const Real c = a * y - b * x + 1.0L;
  Real value = a * c / (a + 1.0L);
  if (value == 0.0L) {
    value = kTiny;
  }
  Real forward = value;
  Real backward = 0.0L;
  std::uintmax_t m = 1;
  for (;; ++m) {
    const Real mm = static_cast<Real>(m);
    const Real d = a + 2.0L * mm - 1.0L;
    const Real am = (a + mm - 1.0L) * (a + b + mm - 1.0L) * mm * (b - mm) * x * x / (d * d);
    const Real bm = mm + mm * (b - mm) * x / d + (a + mm) * (c + mm * (2.0L - x)) / (d + 2.0L);
    backward = bm + am * backward;
    if (backward == 0.0L) {
      backward = kTiny;
    }
    forward = bm + am / forward;
    if (forward == 0.0L) {
      forward = kTiny;
    }
    backward = 1.0L / backward;
    const Real delta = forward * backward;
    value *= delta;
    if (std::fabs(delta - 1.0L) <= std::numeric_limits<Real>::epsilon() || am == 0.0L) {
      break;
    }
  }
  return {value, m + 1};
}

Real Pmf(std::int32_t k, std::int32_t n, Real p, Real q) {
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

// Prob(Sn >= k) for 1 <= k <= n where k >= (n + 1) p: I_p(k, n - k + 1), whose prefix
// p^k q^(n-k+1) / B(k, n - k + 1) is k q Prob(Sn = k).
TailResult SmallUpper(std::int32_t k, std::int32_t n, Real p, Real q) {
  const Real pmf = Pmf(k, n, p, q);
  if (pmf == 0.0L) {
    return {0.0L, Method::kSingleTerm, 0};
  }
  const auto [value, steps] = Fraction(k, static_cast<Real>(n - k) + 1.0L, p, q);
  return {static_cast<Real>(k) * q * pmf / value, Method::kFraction, steps};
}

// Prob(Sn <= k) for 0 <= k <= n - 1 where k + 1 <= (n + 1) p: I_q(n - k, k + 1), whose
// prefix is (n - k) p Prob(Sn = k).
TailResult SmallLower(std::int32_t k, std::int32_t n, Real p, Real q) {
  const Real pmf = Pmf(k, n, p, q);
  if (pmf == 0.0L) {
    return {0.0L, Method::kSingleTerm, 0};
  }
  const auto [value, steps] = Fraction(n - k, static_cast<Real>(k) + 1.0L, q, p);
  return {static_cast<Real>(n - k) * p * pmf / value, Method::kFraction, steps};
}

}  // namespace Extended

TailResult Complement(const TailResult& tail) {
  return {1.0L - tail.value, tail.method, tail.steps};
}

// Whether Prob(Sn >= k), k >= (n + 1) p, is below 2^-54 / e, so that one minus it rounds to 1
// in double, as it would from any value of it within 1e-15: then the tail on the other side
// is 1 and costs nothing. Bounded without logarithms: the terms fall from k on by ratios below
// r = (n - k) p / ((k + 1) q) < 1, so the tail is below the k-th term times 1 / (1 - r) <=
// 2^-e for 1 - r = 2^e f, 1 <= f < 2, and that term is below e^(1/12 - D1 - D2) by Stirling's
// bounds, with Loader's deviances D1 = D(k, n p) >= d^2 / (k + n p) and D2 = D(n - k, n q) >= d^2 /
// (2 n q), d = k - n p (from log t >= 2 (t - 1) / (t + 1) for t >= 1 and log t >= (t - 1 / t) / 2
// for t <= 1). Rounding in double moves the bound by far less than the margin of 1.
bool Negligible(std::int32_t k, std::int32_t n, Real p, Real q) {
  const double pd = static_cast<double>(p);
  const double qd = static_cast<double>(q);
  const double up = static_cast<double>(n) * pd;
  const double down = static_cast<double>(n) * qd;
  const double d = static_cast<double>(k) - up;
  // The deviances' bound is below d^2 / (2 n p q): nothing to bound, and no division, while
  // that is below the limit's 38.5.
  if (d * d < 77.0 * up * qd) {
    return false;
  }
  const double r = static_cast<double>(n - k) * pd / ((static_cast<double>(k) + 1.0) * qd);
  const double deviances = d * d / (static_cast<double>(k) + up) + d * d / (2.0 * down);
  constexpr double kLimit = -54.0 * std::numbers::ln2 - 1.0;
  const double geometric = -std::numbers::ln2 * static_cast<double>(BinaryExponent(1.0 - r));
  return 1.0 / 12 + geometric - deviances < kLimit;
}

// The larger tail, one minus the smaller on the other side of x, which starts at k. One minus
// a tail t only needs t to within 2^-62 absolute to round as one minus the exact t would
// (unless it lies that close to a rounding boundary), not to 1e-17 of t: far out that saves
// most of the fraction's steps.
TailResult ComplementOfUpper(std::int32_t k, std::int32_t n, Real p, Real q) {
  if (Negligible(k, n, p, q)) {
    return {1.0L, Method::kBound, 0};
  }
  return Complement(SmallUpper(k, n, p, q, 0x1p-62));
}

}  // namespace

double ToDouble(long double v) noexcept {
  if (!(v < 0x1p-1022L) || v <= 0.0L) {
    return static_cast<double>(v);
  }
  // v 2^1074 < 2^52 is exact in long double, and adding and taking away 2^63 rounds it to an
  // integer, to nearest or even, as the conversion would: the subnormal's bits (2^52 being
  // the least normal's).
  const Real scaled = v * 0x1p+1074L;
  const Real rounded = (scaled + 0x1p+63L) - 0x1p+63L;
  return std::bit_cast<double>(static_cast<std::uint64_t>(rounded));
}

namespace {

// Counts below this have their term as a product (SmallCountPmf).
constexpr std::int32_t kSmallCount = 64;

// 1 / k! for k = 0 ... kSmallCount - 1, each within a few 2^-64 of its value.
constexpr std::array<Real, kSmallCount> kInverseFactorial = [] {
  std::array<Real, kSmallCount> table{};
  Real factorial = 1.0L;
  for (int k = 0; k < kSmallCount; ++k) {
    factorial *= k > 0 ? static_cast<Real>(k) : 1.0L;
    table[k] = 1.0L / factorial;
  }
  return table;
}();

// Prob(Sn = k) for 1 <= k < kSmallCount, n p <= 64 and p >= 1e-60, where most tails with few
// successes are: n (n - 1) ... (n - k + 1) / k! p^k e^((n - k) log q). Two factors of the falling
// product are an exact 62-bit integer, so the product takes k / 2 long double multiplications,
// in four chains, and p^k six squarings and at most six more (each within k 2^-64); the
// exponent is at most about 64, so that long double keeps it to 1e-17. Cheaper than the
// deviances, which need a long double logarithm here.
Real SmallCountPmf(std::int32_t k, std::int32_t n, Real p, Real q) {
  Real chains[4] = {1.0L, 1.0L, 1.0L, 1.0L};
  const auto pair = [n](std::int32_t i) {
    return static_cast<Real>(static_cast<std::int64_t>(n - i) * (n - i - 1));
  };
  std::int32_t i = 0;
  for (; i + 8 <= k; i += 8) {
    for (int j = 0; j < 4; ++j) {
      chains[j] *= pair(i + 2 * j);
    }
  }
  for (; i + 2 <= k; i += 2) {
    chains[0] *= pair(i);
  }
  if (i < k) {
    chains[0] *= static_cast<Real>(n - i);
  }
  Real power = 1.0L;
  Real base = p;
  for (std::int32_t e = k;; base *= base) {
    if ((e & 1) != 0) {
      power *= base;
    }
    e >>= 1;
    if (e == 0) {
      break;
    }
  }
  const Real product =
      (chains[0] * chains[1]) * (chains[2] * chains[3]) * (power * kInverseFactorial[k]);
  return product * Exp(static_cast<Real>(n - k) * LogOf(q, p));
}

}  // namespace

long double BinomialPmf(std::int32_t k, std::int32_t n, long double p, long double q) noexcept {
  if (k > 0 && k < kSmallCount && k < n && p >= 1e-60L &&
      static_cast<double>(n) * static_cast<double>(p) <= 64.0) {
    return SmallCountPmf(k, n, p, q);
  }
  if (k == 0 || k == n) {
    const Real base = k == 0 ? q : p;
    const Real other = k == 0 ? p : q;
    // A double estimate first: far below the least double, the long double logarithm is
    // not needed.
    const double estimate =
        static_cast<double>(n) * (base <= other ? std::log(static_cast<double>(base))
                                                : std::log1p(-static_cast<double>(other)));
    if (estimate < -810.0) {
      return 0.0L;
    }
    return Exp(static_cast<Real>(n) * LogOf(base, other));
  }
  const Real nn = n;
  const Real kk = k;
  const Real rest = n - k;
  const Real excess = Excess(kk, nn, p, q);
  const double distance = static_cast<double>(excess);
  if (distance * distance > 1000.0 * static_cast<double>(nn * p * q)) {
    // Far out, a double estimate of the exponent tells whether the term underflows.
    const double up = static_cast<double>(nn * p);
    const double down = static_cast<double>(nn * q);
    // First a bound without logarithms, from log1p(y) <= y and log(t) < (e + 1) ln 2 for
    // t = 2^e f, 1 <= f < 2: near a tiny mean (k = 1, 2 with n p = 1e-3) it settles the
    // question at the cost of a few operations.
    const double far = distance >= 0.0 ? 1.0 + distance / up : 1.0 - distance / down;
    const double logBound = std::numbers::ln2 * static_cast<double>(BinaryExponent(far) + 1);
    const double bound =
        distance >= 0.0
            ? static_cast<double>(kk) * logBound - static_cast<double>(rest) * distance / down
            : static_cast<double>(kk) * distance / up + static_cast<double>(rest) * logBound;
    const double estimate = bound <= 800.0
                                ? 0.0
                                : static_cast<double>(kk) * std::log1p(distance / up) +
                                      static_cast<double>(rest) * std::log1p(-distance / down);
    if (estimate > 810.0) {
      return 0.0L;
    }
  }
  const double stirling =
      StirlingErrorDouble(n) - StirlingErrorDouble(k) - StirlingErrorDouble(n - k);
  const Real exponent =
      static_cast<Real>(stirling) - SaddleExponent(kk, rest, nn * p, nn * q, excess);
  return Exp(exponent) *
         static_cast<Real>(
             std::sqrt(static_cast<double>(n) / (2.0 * std::numbers::pi * static_cast<double>(k) *
                                                 static_cast<double>(n - k))));
}

TailResult LowerTail(double p, std::int32_t n, std::int32_t x) noexcept {
  const Real q = 1.0L - static_cast<Real>(p);
  const bool extended = n <= kMaxDirectN;
  if (x == 0) {
    return {extended ? Extended::Pmf(0, n, p, q) : BinomialPmf(0, n, p, q), Method::kSingleTerm, 0};
  }
  // The side that converges: Prob(Sn <= x) itself when it is the smaller tail, else
  // one minus the smaller tail Prob(Sn >= x + 1), which is then below about 1/2.
  if (static_cast<Real>(x) + 1.0L <= (static_cast<Real>(n) + 1.0L) * p) {
    return extended ? Extended::SmallLower(x, n, p, q) : SmallLower(x, n, p, q);
  }
  return extended ? Complement(Extended::SmallUpper(x + 1, n, p, q))
                  : ComplementOfUpper(x + 1, n, p, q);
}

TailResult UpperTail(double p, std::int32_t n, std::int32_t x) noexcept {
  const Real q = 1.0L - static_cast<Real>(p);
  const bool extended = n <= kMaxDirectN;
  if (x == n) {
    return {extended ? Extended::Pmf(n, n, p, q) : BinomialPmf(n, n, p, q), Method::kSingleTerm, 0};
  }
  if (static_cast<Real>(x) >= (static_cast<Real>(n) + 1.0L) * p) {
    return extended ? Extended::SmallUpper(x, n, p, q) : SmallUpper(x, n, p, q);
  }
  // Prob(Sn <= x - 1) is the failures' upper tail from n - x + 1.
  return extended ? Complement(Extended::SmallLower(x - 1, n, p, q))
                  : ComplementOfUpper(n - x + 1, n, q, p);
}

}  // namespace Pellmora::LargeN
