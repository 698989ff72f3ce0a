// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

// The thresholds of the large-n methods, in two kinds: the limits that their accuracy rests
// on, each with its derivation (those that follow from others computed from them), and the
// knobs that only move time between methods that are each accurate on both sides of them,
// each naming the benchmark that re-derives it (bench/engine_bench --benchmark_filter=...).
// Which method takes which inputs, in order, is LargeN::Choose in large_n.cpp; the times
// behind the knobs are in docs/performance.md.

#include "engine/binomial.hpp"

#include <cstdint>
#include <numbers>

namespace Pellmora::LargeN {

namespace Limit {

inline constexpr double kLn2 = std::numbers::ln2;
inline constexpr double kLogTwoPi = 1.8378770664093454836;  // log(2 pi)

// log of half the least subnormal, 2^-1075: a value below it rounds to 0.
inline constexpr double kHalfSubnormalLog = -1075.0 * kLn2;

// The square-root factor sqrt(n / (2 pi k (n - k))) of a term in Stirling's form is at least
// sqrt(4 / (2 pi n)), at k = n / 2: its logarithm is above -kSpreadLogFloor for every n up to
// kMaxCount < 2^53.
inline constexpr double kSpreadLogFloor = 0.5 * (kLogTwoPi + 51.0 * kLn2);

// A tail whose bound (large_n.cpp, UnderflowsToZero) puts it below e^kUnderflowLog, 2^-1075
// with a margin of 0.01 for the bound's rounding in double, is 0 without its term.
inline constexpr double kUnderflowLog = kHalfSubnormalLog - 0.01;
// While the squared distance from the mean is below this many variances, d^2 / (2 n p q), the
// leading part of the deviances, lies below -kUnderflowLog less the square-root factor and plus
// the bound's geometric factor: the underflow bound cannot pass there, and is not formed.
inline constexpr double kUnderflowVariances =
    2.0 * (-kUnderflowLog - kSpreadLogFloor + kLn2 - 1.0 / 12);

// A term whose natural logarithm is below this rounds to 0 in double even after the largest
// factor any method puts on it: the tail over its term, at most about n p q / d (below 2^27
// for n < 2^53 where a term is that small), and the products of the fraction's prefix.
inline constexpr double kZeroExponent = -800.0;
static_assert(kZeroExponent + 32.0 * kLn2 < kHalfSubnormalLog);
// The double estimate of a term's exponent that decides it, with a margin of 10 for its
// rounding and for the Stirling terms it leaves out.
inline constexpr double kZeroEstimate = kZeroExponent - 10.0;

// Binary estimates (Log2Estimate: within half a unit of the term's binary logarithm, plus a
// unit for the factor's rounding) below which a value rounds to 0, each below the least
// subnormal's -1074 by the factor the quantity may still gain: a term alone, with room for the
// estimate of a pair far below the double range (kTermZeroLog2); a term sum, at most twice its
// first term, so 2^-1076 with half a unit to spare (kTermSumZeroLog2); the fraction's bound on
// its tail, within a few units (kFractionZeroLog2).
inline constexpr double kTermZeroLog2 = -1100.0;
inline constexpr double kTermSumZeroLog2 = -1077.0;
inline constexpr double kFractionZeroLog2 = -1080.0;
static_assert(kTermSumZeroLog2 + 1.0 + 0.5 < -1075.0 && kFractionZeroLog2 + 4.0 < -1075.0);

// The scale that keeps products of falling factors in range: the falling product of a small
// count starts at 2^kRescaleBits below a mean of 1, and the fraction's convergents are scaled
// down by 2^-kRescaleBits once their denominator passes 2^kRescaleBits (a power of two, so
// exactly, and far from both ends of the double range).
inline constexpr int kRescaleBits = 512;
inline constexpr double kRescale = 0x1p+512;

// Below this p the term is n p at k = 1 and 0 beyond in value mode: n p < 2^-847 for n < 2^53,
// so q^(n - k) and n - 1 against n round to 1 and (n p)^2 underflows, while the pairs of the
// deviances, near the least double there, would lose their low parts.
inline constexpr double kTinyP = 0x1p-900;

// The falling product of a small count's term takes p from 1e-60 on: below, its chains'
// error terms, about 2^-53 of products near 2^512 (n p)^k, would fall among the subnormals.
inline constexpr double kSmallCountMinP = 1e-60;

// A tail of at most 2^-54 / e under a complement leaves 1: one minus it rounds to 1 in double,
// as one minus any value within 1e-15 of it would.
inline constexpr double kNegligibleLog = -54.0 * kLn2 - 1.0;

// The absolute errors a tail may have are powers of 2, given by their binary exponents: this one
// for none (full relative precision).
inline constexpr int kNoAbsoluteLog2 = -4096;

// A tail's value below the least normal double is a multiple of the least subnormal, 2^-1074:
// a smaller tail, and the tail under a logarithm near 0, log1p(-t) = -t there, need no more than
// an absolute error of one such unit, which with the final rounding stays within 1.5 (where only
// the absolute error counts). It loosens nothing above 2^-1022.
inline constexpr int kSubnormalAbsoluteLog2 = -1074;

// One minus a tail t rounds as one minus the exact t unless t lies within 2^this of a rounding
// boundary of 1 - t, which the tails' accuracy allows for anyway: a tail under a complement needs
// no more, which far out saves most of the fraction's steps.
inline constexpr int kComplementAbsoluteLog2 = -62;

// Below e^kCoarseTail (1e-6) a tail under a complement needs only 2^kComplementAbsoluteLog2 / 1e-6
// = 2^-42 relative: its binomial term and the series' exponent in double are enough, whose relative
// error is about 1e-16 times the exponent's magnitude (within 2^-42 up to exponents of 2000).
inline constexpr double kCoarseTail = -13.8;
// While the squared distance from the mean is below this many variances, d^2 / (2 n p q), the
// leading part of the deviances, is below -kCoarseTail: no bound is tried there, so such a tail
// is formed in full precision (the safe side whichever way the rest of the deviances go).
inline constexpr double kBoundVariances = -2.0 * kCoarseTail;

// A smaller tail whose logarithm a bound puts below -kLogCoarseTail (less ten times the bound
// on log(T / term)) takes its term in double (LogsCoarseEnough in large_n.cpp): its logarithm's
// error is then within 3.5 epsilon of the tail's logarithm (2.95 the worst of 360,000 random
// requests beyond -10).
inline constexpr double kLogCoarseTail = 20.0;

// A deviance below this, about d^2 / (x + m), is formed in double where a tail needs no more than
// about 1e-16 absolute in its exponent: its rounding is a few ulps of 2^-4, below 3e-17, which
// moves the term by far less than kTailAccuracy. It is the largest that keeps that margin, as
// the larger the more deviances take the cheaper form.
inline constexpr double kDoubleDeviance = 0x1p-4;

// The series stops once a pair of its terms falls below this share of the sum, or below the
// absolute error asked for: the terms fall at least twofold in such pairs there, so the rest is
// about the last pair.
inline constexpr double kSeriesStop = 1e-17;
// The terms one by one in double stop at a term below this share of their sum: with the terms
// falling at least twofold, the rest is below it too.
inline constexpr double kTermStop = 1e-17;
// The accurate sums in pairs of doubles stop at a term below this share of the sum.
inline constexpr double kAccurateTermStop = 0x1p-66;

// Stirling's error from its table below this count, from its series 1/12m - 1/360m^3 + ... to
// 1/156 m^-11 from it on, where the first term left out is below 3e-20.
inline constexpr std::int64_t kStirlingTable = 16;
// Stirling's error in double below this count from a table (binomial_term.cpp), from it on by
// 1/12m - 1/360m^3: the terms after, below 1/1260 m^-5 together, are below 7e-19 there.
inline constexpr std::int64_t kStirlingDoubleTable = 1024;

// Loader's deviance near the mean by its series in v = d / (x + m) within this |v|, where the
// series' terms fall at least sixteenfold; beyond, by the logarithm, which no longer cancels.
inline constexpr double kDevianceSeries = 0.25;
// A point probability whose squared distance from the mean is below this many variances has
// D1 + D2 below about 1/2, where its exponent in double, within about 4 units of D1 + D2 and one
// of itself, is within 2.3e-16: with the square root's 3 units and the exponential's one the
// value stays below 4 epsilon.
inline constexpr double kPointDoubleVariances = 1.0;
// Loader's deviance by the logarithm in pairs from this |v| on where its series' rest would need
// pairs too: the logarithm, within 2^-66, loses a factor of about 1 / |v| to the cancellation of x
// log(x / m) against d, which keeps it within 2^-61 of the deviance from here on.
inline constexpr double kLogDevianceFrom = 0.05;
// The two deviances of the saddle point as one quotient plus their rests in double while each
// rest, about d v^2 / 3, is below this: its rounding is then at most 2e-16 of the exponent.
inline constexpr double kSaddleRest = 2.0;

// log(1 - q) by the series -(q + q^2 / 2 + ...) below this q: eight terms reach 2^-64 of the
// first.
inline constexpr double kLogSeriesQ = 0x1p-10;

// The Stirling errors of the series' e^d, |d| < 1 / (12 kSeriesMinimum): six terms of e^d's
// Taylor series reach double precision below this.
inline constexpr double kSeriesScaleTaylor = 0.005;

}  // namespace Limit

namespace Knob {

// Each knob sits where its benchmark (bench/engine_bench --benchmark_filter=knob/...), timing the
// two sides on inputs across it, found them about even: docs/performance.md, Knobs.

// The saddle-point series against the continued fraction: the series from kSeriesMinimum on for
// both parameters, k and n - k + 1, within kSeriesVariances of the mean (squared distance), the
// row by the smaller parameter's binary exponent from 2^7. Re-derived by knob/series_reach.
inline constexpr std::int64_t kSeriesMinimum = 128;
inline constexpr double kSeriesVariances[11] = {2.2,  6.2,  12.0, 20.0, 36.0, 36.0,
                                                49.0, 64.0, 64.0, 72.0, 100.0};
inline constexpr int kSeriesVariancesFirstExponent = 7;
// A tail with at most this many terms up to n is summed term by term rather than by the fraction.
// Re-derived by knob/term_sum_maximum.
inline constexpr std::int64_t kTermSumMaximum = 4;
// The terms one by one in double where each is at most kTermFall of the one before and the
// smaller parameter is below kLargeCount, rather than the fraction. Re-derived by knob/term_fall.
inline constexpr double kTermFall = 0.12;
inline constexpr std::int64_t kLargeCount = 256;
// Counts below kSmallCount about a mean of at most kSmallCountMean (but not within kDevianceSeries
// of a mean of kSmallCountNearMean or more) take the falling product for their term, not Loader's
// form, in the correctly rounded terms too. Re-derived by knob/small_count.
inline constexpr std::int64_t kSmallCount = 9;
// The falling product's table reaches past kSmallCount, to the counts knob/small_count times.
inline constexpr std::int64_t kSmallCountReach = 32;
static_assert(kSmallCount <= kSmallCountReach);
inline constexpr double kSmallCountMean = 64.0;
inline constexpr double kSmallCountNearMean = 8.0;
// Within this many variances from the mean (squared distance) a log tail's bound for its term in
// double (kLogCoarseTail) is not tried, where it seldom passes. Re-derived by knob/log_coarse.
inline constexpr double kLogCoarseVariances = 100.0;
// Beyond this many variances from the mean, in value mode, a double estimate of the term's
// exponent comes first, to skip the work for a term that underflows. Re-derived by
// knob/underflow_estimate.
inline constexpr double kEstimateVariances = 1000.0;
}  // namespace Knob

}  // namespace Pellmora::LargeN
