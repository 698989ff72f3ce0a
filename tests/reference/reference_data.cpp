// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "tests/reference/reference_data.hpp"

#include "engine/binomial.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace Pellmora::Reference {
namespace {

// Loads the tab- or space-separated reference tables into vectors of case structs that the tests
// compare results with. Each public reader takes its lines from DataLines, cuts them into fields,
// checks the field count and converts the fields through the strict number readers. A line that
// does not fit throws, so no table comes back partly read. No state is kept between calls: each
// call reads its file again and returns the cases in file order.
std::string DataPath(const std::string& fileName) {
  return std::string(PELLMORA_REFERENCE_DIR) + "/" + fileName;
}

// Blank lines and lines starting with '#' are dropped here, so the readers see data only. A file
// with nothing else gives an empty vector, not an error; a caller that needs cases has to check
// the size.
std::vector<std::string> DataLines(const std::string& fileName) {
  std::ifstream in(DataPath(fileName));
  if (!in) {
    throw std::runtime_error("cannot open " + DataPath(fileName));
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') {
      lines.push_back(line);
    }
  }
  return lines;
}

// Takes the whole text or throws: end at the start means no number was found, and anything other
// than the terminator at end means trailing characters. It also reads q, levels and the nearest
// doubles of logarithms, so a negative value has to pass.
double ReadHexDouble(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0') {
    throw std::runtime_error("bad p: " + text);
  }
  return value;
}

// A reference far below the long double range reads as 0 (ERANGE); only values above
// 1e-290 are compared relatively, so that loses nothing.
long double ReadReference(const std::string& text) {
  char* end = nullptr;
  const long double value = std::strtold(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || value < 0.0L) {
    throw std::runtime_error("bad reference: " + text);
  }
  return value;
}

// A logarithm: any sign, "-inf" included; beyond the long double range it reads as 0.
long double ReadLogReference(const std::string& text) {
  char* end = nullptr;
  const long double value = std::strtold(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || std::isnan(value)) {
    throw std::runtime_error("bad reference: " + text);
  }
  return value;
}

// The used count rejects a number with something after it: "12x" stops at 2 of 3 characters. Text
// without digits, or beyond long long, throws from std::stoll itself, as a std::logic_error type
// and not the runtime_error below.
std::int64_t ReadInt(const std::string& text) {
  std::size_t used = 0;
  const long long value = std::stoll(text, &used);
  if (used != text.size() || value < 0 || value > kMaxCount) {
    throw std::runtime_error("bad count: " + text);
  }
  return static_cast<std::int64_t>(value);
}

// Empty fields are kept, so columns never shift: "a\t\tb" gives "a", "" and "b". The result has
// one field more than the line has tabs, hence at least one, which makes f[0] valid for the
// callers.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (true) {
    const std::size_t tab = line.find('\t', at);
    fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
    if (tab == std::string::npos) {
      return fields;
    }
    at = tab + 1;
  }
}

}  // namespace

std::vector<TailCase> ReadTailTable(const std::string& fileName) {
  std::vector<TailCase> cases;
  for (const std::string& line : DataLines(fileName)) {
    std::istringstream fields(line);
    std::string pHex, n, x, lower, upper;
    TailCase c;
    // Extraction splits at any whitespace, so p-text must be a single word here; whatever follows
    // the sixth field is ignored.
    if (!(fields >> pHex >> n >> x >> lower >> upper >> c.pText)) {
      throw std::runtime_error(fileName + ": bad line: " + line);
    }
    c.p = ReadHexDouble(pHex);
    c.n = ReadInt(n);
    c.x = ReadInt(x);
    c.lower = ReadReference(lower);
    c.upper = ReadReference(upper);
    cases.push_back(c);
  }
  return cases;
}

std::vector<NearestCase> ReadNearestTable(const std::string& fileName) {
  std::vector<NearestCase> cases;
  for (const std::string& line : DataLines(fileName)) {
    const std::vector<std::string> f = SplitTabs(line);
    // Four leading fields and six pairs make 16; the last pair sits at 14 and 15. Further fields
    // are allowed, so this is a minimum, unlike the exact counts of the other tab-separated
    // tables.
    if (f.size() < 4 + 2 * NearestCase::kQuantities) {
      throw std::runtime_error(fileName + ": bad line: " + line);
    }
    NearestCase c;
    c.pText = f[0];
    c.p = ReadHexDouble(f[1]);
    c.n = ReadInt(f[2]);
    c.x = ReadInt(f[3]);
    for (int i = 0; i < NearestCase::kQuantities; ++i) {
      c.text[i] = f[4 + 2 * i];
      c.nearest[i] = ReadHexDouble(f[5 + 2 * i]);
    }
    // The inherited tails are filled from the nearest doubles, so they carry double precision
    // only; the 45 digits remain in text.
    c.lower = c.nearest[0];
    c.upper = c.nearest[1];
    cases.push_back(c);
  }
  return cases;
}

std::vector<LogCase> ReadLogTable(const std::string& fileName) {
  std::vector<LogCase> cases;
  for (const std::string& line : DataLines(fileName)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 7) {
      throw std::runtime_error(fileName + ": bad line: " + line);
    }
    LogCase c;
    c.p = ReadHexDouble(f[0]);
    c.n = ReadInt(f[1]);
    c.x = ReadInt(f[2]);
    c.logLower = ReadLogReference(f[3]);
    c.logUpper = ReadLogReference(f[4]);
    c.logPoint = ReadLogReference(f[5]);
    // The point probability goes through the reader that rejects negative values, while the three
    // logarithms before it may have either sign.
    c.point = ReadReference(f[6]);
    cases.push_back(c);
  }
  return cases;
}

std::vector<SweepCase> ReadSweep(const std::string& fileName) {
  std::vector<SweepCase> cases;
  for (const std::string& line : DataLines(fileName)) {
    const std::vector<std::string> f = SplitTabs(line);
    if (f.size() != 11) {
      throw std::runtime_error(fileName + ": bad line: " + line);
    }
    SweepCase c;
    c.pText = f[0];
    c.n = ReadInt(f[1]);
    c.x = ReadInt(f[2]);
    c.p = ReadHexDouble(f[3]);
    c.lower = ReadReference(f[4]);
    c.upper = ReadReference(f[5]);
    c.lowerText = f[4];
    c.upperText = f[5];
    // Flags are found by letter, in any order: "lu" sets lowerTie and upperTie, and a field with
    // none of the three letters leaves all of them false.
    c.pTie = f[6].find('p') != std::string::npos;
    c.lowerTie = f[6].find('l') != std::string::npos;
    c.upperTie = f[6].find('u') != std::string::npos;
    c.pLine = f[7];
    c.nLine = f[8];
    c.lowerLine = f[9];
    c.upperLine = f[10];
    cases.push_back(c);
  }
  return cases;
}

// The first field names the kind of a line, and the kinds may be mixed in the file. Each vector
// keeps the file's order within its kind, so a case's index is the same on every read.
StatisticsTable ReadStatistics(const std::string& fileName) {
  StatisticsTable table;
  for (const std::string& line : DataLines(fileName)) {
    const std::vector<std::string> f = SplitTabs(line);
    const auto bad = [&] { return std::runtime_error(fileName + ": bad line: " + line); };
    if (f[0] == "range" && f.size() == 8) {
      // The braces fill the struct by position, so the fields must follow the member order in the
      // header. Swapping two neighbours of one type, such as a and b, would still compile.
      table.ranges.push_back({ReadHexDouble(f[1]), f[2], ReadInt(f[3]), ReadInt(f[4]),
                              ReadInt(f[5]), ReadReference(f[6]), ReadLogReference(f[7])});
    } else if (f[0] == "quantile" && f.size() == 11) {
      // Eleven fields are the tag and ten members; the last four are lower, below, upperAfter and
      // upperAt, all long double, so only their order tells them apart.
      table.quantiles.push_back({ReadHexDouble(f[1]), f[2], ReadInt(f[3]), ReadHexDouble(f[4]),
                                 f[5], ReadInt(f[6]), ReadReference(f[7]), ReadReference(f[8]),
                                 ReadReference(f[9]), ReadReference(f[10])});
    } else if (f[0] == "interval" && f.size() == 7) {
      table.intervals.push_back({ReadInt(f[1]), ReadInt(f[2]), ReadHexDouble(f[3]), f[4],
                                 ReadReference(f[5]), ReadReference(f[6])});
    } else {
      throw bad();
    }
  }
  return table;
}

std::string Describe(const TailCase& c) {
  char hex[64];
  // %a prints the double exactly, so a failing case can be reproduced bit for bit; the longest
  // such text is well within 64 characters.
  std::snprintf(hex, sizeof hex, "%a", c.p);
  return "p = " + c.pText + " (" + hex + "), n = " + std::to_string(c.n) +
         ", x = " + std::to_string(c.x);
}

}  // namespace Pellmora::Reference
