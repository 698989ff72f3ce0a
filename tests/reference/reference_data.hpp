// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Pellmora::Reference {

// One request and its reference tails, as written by the generators in this folder.
struct TailCase {
  std::string pText;  // as a user would type it
  double p = 0.0;     // the double pText reads as, from its hex form
  std::int64_t n = 0;
  std::int64_t x = 0;
  long double lower = 0.0L;  // Prob(Sn <= x)
  long double upper = 0.0L;  // Prob(Sn >= x)
};

// A sweep request with the report lines its reference tails print as. A flagged line
// depends on digits the tolerance cannot pin: a p that is an exact 15-digit tie, or a
// tail within 1e-9 of a seventh-decimal tie.
struct SweepCase : TailCase {
  bool pTie = false;
  bool lowerTie = false;
  bool upperTie = false;
  std::string lowerText;  // the reference tails as written, to 25 digits
  std::string upperText;
  std::string pLine;
  std::string nLine;
  std::string lowerLine;
  std::string upperLine;
};

// The logarithms of the two tails and of the point probability, and that probability (0
// where it is far below the least double), as gen_log_tails.py writes them; -infinity where
// the value is 0. A logarithm beyond the long double range reads as -0.
struct LogCase {
  double p = 0.0;
  std::int64_t n = 0;
  std::int64_t x = 0;
  long double logLower = 0.0L;
  long double logUpper = 0.0L;
  long double logPoint = 0.0L;
  long double point = 0.0L;
};

// The six quantities of a request to 45 digits with the double nearest each, as
// gen_typed_tails.py and gen_random_tails45.py write them: Prob(Sn <= x), Prob(Sn >= x), their
// logarithms, Prob(Sn = x) and its logarithm, in that order.
struct NearestCase : TailCase {
  static constexpr int kQuantities = 6;
  std::string text[kQuantities];  // the 45-digit values
  double nearest[kQuantities] = {};
};

// "p-text p-hex n x" then six pairs "value nearest-hex", then further fields; tab-separated.
std::vector<NearestCase> ReadNearestTable(const std::string& fileName);

// The references of gen_statistics.py: ranges Prob(a <= Sn <= b) with their logarithms,
// quantiles X with Prob(Sn <= X), Prob(Sn <= X - 1) and their complements, which keep the
// digits near 1, and exact intervals for p. The texts
// read back as the doubles through the console's probability reader.
struct RangeCase {
  double p = 0.0;
  std::string pText;
  std::int64_t n = 0;
  std::int64_t a = 0;
  std::int64_t b = 0;
  long double value = 0.0L;
  long double logValue = 0.0L;
};
struct QuantileCase {
  double p = 0.0;
  std::string pText;
  std::int64_t n = 0;
  double q = 0.0;
  std::string qText;
  std::int64_t x = 0;
  long double lower = 0.0L;       // Prob(Sn <= x)
  long double below = 0.0L;       // Prob(Sn <= x - 1)
  long double upperAfter = 0.0L;  // Prob(Sn > x), its complement
  long double upperAt = 0.0L;     // Prob(Sn >= x)
};
struct IntervalCase {
  std::int64_t n = 0;
  std::int64_t x = 0;
  double level = 0.0;
  std::string levelText;
  long double lower = 0.0L;
  long double upper = 0.0L;
};
struct StatisticsTable {
  std::vector<RangeCase> ranges;
  std::vector<QuantileCase> quantiles;
  std::vector<IntervalCase> intervals;
};
StatisticsTable ReadStatistics(const std::string& fileName);

// "p-hex n x log-lower log-upper log-point point" per line, tab-separated.
std::vector<LogCase> ReadLogTable(const std::string& fileName);

// "p-hex n x lower upper p-text" per line; '#' lines are comments.
std::vector<TailCase> ReadTailTable(const std::string& fileName);
// Tab-separated: p-text n x p-hex lower upper flags p-line n-line lower-line upper-line.
std::vector<SweepCase> ReadSweep(const std::string& fileName);

// "p = <text> (<hex>), n = <n>, x = <x>" for failure messages.
std::string Describe(const TailCase& c);

}  // namespace Pellmora::Reference
