// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "fuzz/fuzz_support.hpp"

#include "tests/support/number_formats.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include <locale.h>
#include <stdlib.h>

namespace Pellmora::Fuzz {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

bool IsSpace(char c) { return kWhiteSpace.find(c) != std::string_view::npos; }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool Unambiguous(const NumberFormat& format) {
  const std::array<std::string_view, 4> symbols = {format.decimalSeparator, format.groupSeparator,
                                                   format.positiveSign, format.negativeSign};
  // Every ordered pair is tried, so a prefix is found in either direction, and two equal symbols
  // fail too. The infinity and NaN symbols are left out because they are compared only with a
  // whole trimmed text.
  for (std::size_t i = 0; i < symbols.size(); ++i) {
    const char first = symbols[i].empty() ? '\0' : symbols[i].front();
    if (symbols[i].empty() || IsAsciiDigit(first) || IsSpace(first) || first == 'e' ||
        first == 'E') {
      return false;
    }
    for (std::size_t j = 0; j < symbols.size(); ++j) {
      // The two signs may share a prefix as long as neither is a prefix of the other.
      if (i != j && symbols[j].starts_with(symbols[i])) {
        return false;
      }
    }
  }
  return true;
}

// Swedish as Qt gives it: the Unicode minus, for which the ASCII one reads too, and a
// no-break space between groups.
NumberFormat Swedish() {
  NumberFormat format;
  format.decimalSeparator = ",";
  format.groupSeparator = "\u00A0";
  format.negativeSign = "\u2212";
  format.negativeInfinitySymbol = "\u2212\u221E";
  return format;
}

const std::array<NumberFormat, 5>& Formats() {
  static const std::array<NumberFormat, 5> formats = [] {
    std::array<NumberFormat, 5> all = {TestSupport::English(), TestSupport::German(),
                                       TestSupport::MultiByte(), TestSupport::Arabic(), Swedish()};
    for (const auto& format : all) {
      if (!Unambiguous(format)) {
        std::fprintf(stderr, "ambiguous fuzz number format\n");
        std::abort();
      }
    }
    return all;
  }();
  return formats;
}

// The terminals of the number grammar. Text is cut into them before any grammar applies, so
// that each grammar is a table over them.
enum class Symbol { Space, Digit, Decimal, Group, Plus, Minus, Exponent, Other, kCount };

struct Token {
  Symbol symbol;
  std::string_view text;
};

struct Spelling {
  std::string_view text;  // never matched when empty
  Symbol symbol;
};

std::string WithoutMarks(std::string_view sign) {
  std::string bare(sign);
  for (const std::string_view mark : {"\u200E", "\u200F", "\u061C"}) {
    for (std::size_t at; (at = bare.find(mark)) != std::string::npos;) {
      bare.erase(at, mark.size());
    }
  }
  return bare;
}

// The locale's signs, then the keyboard's ASCII signs where they stand for them: for a
// sign that is the ASCII one between direction marks, and for a minus that is U+2212; and U+2212,
// which is a minus in every locale.
std::array<Spelling, 5> SignSpellings(const NumberFormat& format) {
  const std::string plus = WithoutMarks(format.positiveSign);
  const std::string minus = WithoutMarks(format.negativeSign);
  return {{{format.positiveSign, Symbol::Plus},
           {format.negativeSign, Symbol::Minus},
           {plus == "+" ? "+" : "", Symbol::Plus},
           {minus == "-" || minus == "\u2212" ? "-" : "", Symbol::Minus},
           {"\u2212", Symbol::Minus}}};
}

// Cuts the text into symbols, one at a time, each at the longest spelling that matches.
class Tokens {
 public:
  Tokens(std::string_view text, const NumberFormat& format) : rest_(text) {
    const auto signs = SignSpellings(format);
    std::copy(signs.begin(), signs.end(), spellings_.begin());
    spellings_[signs.size()] = {format.decimalSeparator, Symbol::Decimal};
    spellings_[signs.size() + 1] = {format.groupSeparator, Symbol::Group};
  }

  bool Next(Token& token) {
    if (rest_.empty()) {
      return false;
    }
    token = {Symbol::Other, rest_.substr(0, 1)};
    if (IsSpace(rest_.front())) {
      token.symbol = Symbol::Space;
    } else if (IsAsciiDigit(rest_.front())) {
      token.symbol = Symbol::Digit;
    } else if (rest_.front() == 'e' || rest_.front() == 'E') {
      token.symbol = Symbol::Exponent;
    } else {
      for (const Spelling& spelling : spellings_) {
        // A group separator is one only where a digit follows it.
        const bool grouping = spelling.symbol == Symbol::Group;
        if (!spelling.text.empty() && rest_.starts_with(spelling.text) &&
            (!grouping ||
             (rest_.size() > spelling.text.size() && IsAsciiDigit(rest_[spelling.text.size()]))) &&
            (token.symbol == Symbol::Other || spelling.text.size() > token.text.size())) {
          token = {spelling.symbol, rest_.substr(0, spelling.text.size())};
        }
      }
    }
    rest_.remove_prefix(token.text.size());
    return true;
  }

 private:
  std::string_view rest_;
  std::array<Spelling, 7> spellings_;
};

// A grammar as a finite automaton over the symbols; state 0 starts, kReject never leaves.
constexpr int kReject = -1;
constexpr auto kSymbols = static_cast<std::size_t>(Symbol::kCount);
using Row = std::array<int, kSymbols>;

// Runs the automaton over the text's symbols and calls step(state entered, token) for each;
// returns the last state, kReject as soon as a symbol has no transition.
template <std::size_t States, typename Step>
int Run(const std::array<Row, States>& table, Tokens tokens, Step step) {
  int state = 0;
  for (Token token{}; tokens.Next(token);) {
    state = table[static_cast<std::size_t>(state)][static_cast<std::size_t>(token.symbol)];
    if (state == kReject) {
      return kReject;
    }
    step(state, token);
  }
  return state;
}

constexpr int R = kReject;

// White space, a sign, digits with group separators and a decimal separator (a digit
// before or after it), an exponent with its own sign, white space.
namespace probability {
enum State { Start, Sign, Int, Point, Frac, Exp, ExpSign, ExpInt, End, kStates };
// clang-format off
// Columns: Space, Digit, Decimal, Group, Plus, Minus, Exponent, Other.
constexpr std::array<Row, kStates> kTable = {{
    /* Start */   Row{Start, Int,    Point, R,   Sign,    Sign,    R,   R},
    /* Sign */    Row{R,     Int,    Point, R,   R,       R,       R,   R},
    /* Int */     Row{End,   Int,    Frac,  Int, R,       R,       Exp, R},
    /* Point */   Row{R,     Frac,   R,     R,   R,       R,       R,   R},
    /* Frac */    Row{End,   Frac,   R,     R,   R,       R,       Exp, R},
    /* Exp */     Row{R,     ExpInt, R,     R,   ExpSign, ExpSign, R,   R},
    /* ExpSign */ Row{R,     ExpInt, R,     R,   R,       R,       R,   R},
    /* ExpInt */  Row{End,   ExpInt, R,     R,   R,       R,       R,   R},
    /* End */     Row{End,   R,      R,     R,   R,       R,       R,   R},
}};
// clang-format on
constexpr bool Accepts(int state) {
  return state == Int || state == Frac || state == ExpInt || state == End;
}
}  // namespace probability

// White space, a sign, digits, white space.
namespace count {
enum State { Start, Sign, Digits, End, kStates };
// clang-format off
// Columns: Space, Digit, Decimal, Group, Plus, Minus, Exponent, Other.
constexpr std::array<Row, kStates> kTable = {{
    /* Start */  Row{Start, Digits, R, R, Sign, Sign, R, R},
    /* Sign */   Row{R,     Digits, R, R, R,    R,    R, R},
    /* Digits */ Row{End,   Digits, R, R, R,    R,    R, R},
    /* End */    Row{End,   R,      R, R, R,    R,    R, R},
}};
// clang-format on
constexpr bool Accepts(int state) { return state == Digits || state == End; }
}  // namespace count

// Whether the group separators in the integer part of a number, as typed, stand where they
// group: the last group has the locale's primary size, those before it its secondary size but the
// first, which has 1 to that many digits and does not start with 0; with a secondary size of 0
// there is one separator and the first group has any length; with a primary size of 0 there is
// none. Without a separator any digits are one group.
bool GroupsAreReadable(std::string_view integerPart, std::string_view separator,
                       std::size_t primary, std::size_t secondary) {
  std::vector<std::size_t> groups;
  std::size_t start = 0;
  for (std::size_t end; !separator.empty() &&
                        (end = integerPart.find(separator, start)) != std::string_view::npos;) {
    groups.push_back(end - start);
    start = end + separator.size();
  }
  if (groups.empty()) {
    return true;
  }
  groups.push_back(integerPart.size() - start);
  if (primary == 0 || integerPart.front() == '0' || groups.front() == 0 ||
      groups.back() != primary) {
    return false;
  }
  if (secondary == 0) {
    return groups.size() == 2;
  }
  if (groups.front() > secondary) {
    return false;
  }
  for (std::size_t i = 1; i + 1 < groups.size(); ++i) {
    if (groups[i] != secondary) {
      return false;
    }
  }
  return true;
}

// Well-formed number text in the grammar's terms: the plain "C" text of its value.
std::optional<std::string> PlainDecimal(std::string_view text, const NumberFormat& format) {
  std::string sign;
  std::string integer;
  std::string_view integerPart;  // digits and group separators as typed
  std::string fraction;
  std::string exponent;
  const int last =
      Run(probability::kTable, Tokens(text, format), [&](int state, const Token& token) {
        const bool minus = token.symbol == Symbol::Minus;
        switch (state) {
          case probability::Sign:
            sign = minus ? "-" : "";
            break;
          case probability::Int:
            if (integerPart.empty()) {
              integerPart = token.text;
            } else {
              integerPart =
                  std::string_view(integerPart.data(), integerPart.size() + token.text.size());
            }
            if (token.symbol == Symbol::Digit) {
              integer += token.text;
            }
            break;
          case probability::Frac:
            if (token.symbol == Symbol::Digit) {
              fraction += token.text;
            }
            break;
          case probability::ExpSign:
            exponent = minus ? "-" : "";
            break;
          case probability::ExpInt:
            exponent += token.text;
            break;
          default:
            break;
        }
      });
  if (!probability::Accepts(last) ||
      !GroupsAreReadable(integerPart, format.groupSeparator,
                         static_cast<std::size_t>(format.primaryGroupSize),
                         static_cast<std::size_t>(format.secondaryGroupSize))) {
    return std::nullopt;
  }
  std::string plain = sign + (integer.empty() ? "0" : integer) + "." + fraction;
  if (!exponent.empty()) {
    plain += "e" + exponent;
  }
  return plain;
}

}  // namespace

const NumberFormat& PickFormat(std::uint8_t selector) {
  return Formats()[selector % Formats().size()];
}

std::size_t FormatCount() { return Formats().size(); }

std::optional<double> CLocaleStrtod(const std::string& text) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  char* end = nullptr;
  errno = 0;
  const double value = strtod_l(text.c_str(), &end, cLocale);
  if (end != text.c_str() + text.size()) {
    Fail("strtod_l did not take the whole normalised text", text);
  }
  // ERANGE may also be set on underflow, where the tiny or zero result is kept: "1e-400" gives 0,
  // "1e400" gives nullopt.
  if (errno == ERANGE && std::isinf(value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> ExpectedProbability(std::string_view text, const NumberFormat& format) {
  if (const auto plain = PlainDecimal(text, format)) {
    const auto value = CLocaleStrtod(*plain);
    return value && *value == 0.0 ? 0.0 : value;
  }
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) {
    return std::nullopt;
  }
  const std::string_view stripped =
      text.substr(first, text.find_last_not_of(kWhiteSpace) + 1 - first);
  const std::array<std::pair<std::string_view, double>, 3> symbols = {{
      {format.positiveInfinitySymbol, std::numeric_limits<double>::infinity()},
      {format.negativeInfinitySymbol, -std::numeric_limits<double>::infinity()},
      {format.nanSymbol, std::numeric_limits<double>::quiet_NaN()},
  }};
  for (const auto& [symbol, value] : symbols) {
    if (stripped == symbol) {
      return value;
    }
  }
  return std::nullopt;
}

namespace {

// The sign and the digits without leading zeros of a well-formed count.
std::optional<std::pair<bool, std::string>> CountDigits(std::string_view text,
                                                        const NumberFormat& format) {
  bool negative = false;
  std::string digits;
  const int last = Run(count::kTable, Tokens(text, format), [&](int state, const Token& token) {
    if (state == count::Sign) {
      negative = token.symbol == Symbol::Minus;
    } else if (state == count::Digits) {
      digits += token.text;
    }
  });
  if (!count::Accepts(last)) {
    return std::nullopt;
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  return std::pair{negative, digits};
}

}  // namespace

std::optional<std::int32_t> ExpectedCount(std::string_view text, const NumberFormat& format) {
  const auto count = CountDigits(text, format);
  if (!count || count->second.size() > 10) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  for (const char digit : count->second) {
    value = value * 10 + (digit - '0');
  }
  if (count->first) {
    value = -value;
  }
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

std::optional<std::int64_t> ExpectedWideCount(std::string_view text, const NumberFormat& format) {
  const auto count = CountDigits(text, format);
  if (!count) {
    return std::nullopt;
  }
  const auto& [negative, digits] = *count;
  // Digit strings of one length compare as their values.
  const std::string most = negative ? "9223372036854775808" : "9223372036854775807";
  if (digits.size() > most.size() || (digits.size() == most.size() && digits >= most)) {
    return negative ? std::numeric_limits<std::int64_t>::min()
                    : std::numeric_limits<std::int64_t>::max();
  }
  std::int64_t value = 0;
  for (const char digit : digits) {
    value = value * 10 + (digit - '0');
  }
  return negative ? -value : value;
}

std::string Escape(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    // Without the unsigned type a byte such as 0xFF could be widened as a negative number and
    // print more than two hex digits. The backslash is escaped too, so that it cannot be taken for
    // the start of an escape.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      text.push_back(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text;
}

void Fail(const std::string& what, std::string_view input) {
  std::fprintf(stderr, "\n*** %s\n*** input: \"%s\"\n", what.c_str(), Escape(input).c_str());
  // abort need not flush open streams, so the report is pushed out first.
  std::fflush(stderr);
  std::abort();
}

}  // namespace Pellmora::Fuzz
