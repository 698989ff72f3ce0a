// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// Whatever the writers produce, the readers take back, in every locale the system has: on
// Linux each of Qt's locales through the window's mapping, and each locale of the C library
// through pellmora-calc and its character set; on Windows each Windows locale.

#include "calculator/number_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#ifdef _WIN32
#include "numberformat/utf16.hpp"
#include "numberformat/windows_number_format.hpp"

#include <windows.h>
#else
#include "console/locale_encoding.hpp"
#include "numberformat/system_number_format.hpp"
#include "tests/support/calc_run.hpp"

#include <QtCore/private/qlocale_p.h>
#include <QLocale>

#include <clocale>
#include <cstdio>
#include <set>
#endif

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Pellmora {
namespace {

struct WrittenProbability {
  double value;
  int digits;
  double readBack;  // the decimal that the digits keep
};

// The report's p texts (1E-05, 1.5E-07, 1E+15 and 0.333333333333333 in the full-stop
// locale, from the writers' table), the 17 digits that keep one third whole, and signed
// values as the messages write them.
std::vector<WrittenProbability> WrittenProbabilities() {
  return {
      {1e-5, 15, 1e-5},
      {1.5e-7, 15, 1.5e-7},
      {1e15, 15, 1e15},
      {1.0 / 3.0, 15, 0.333333333333333},
      {1.0 / 3.0, 17, 1.0 / 3.0},
      {-1.5e-7, 15, -1.5e-7},
      {-2.0 / 3.0, 15, -0.666666666666667},
      {-1e300, 15, -1e300},
  };
}

// Each writer's text reads back through the locale's format, and so does the text written
// with U+2212 for the minus, as a locale whose minus it is writes it; with `plainSigns` also
// the text written with the keyboard's "+" and "-" in place of the locale's signs.
void ExpectRoundTrip(const NumberFormat& format, const std::string& label, bool plainSigns) {
  SCOPED_TRACE(label);
  NumberFormat plain = format;
  plain.positiveSign = "+";
  plain.negativeSign = "-";
  NumberFormat unicodeMinus = format;
  unicodeMinus.negativeSign = "\u2212";
  std::vector<const NumberFormat*> writers = {&format, &unicodeMinus};
  if (plainSigns) {
    writers.push_back(&plain);
  }
  for (const NumberFormat* writer : writers) {
    for (const WrittenProbability& p : WrittenProbabilities()) {
      const std::string text = WriteGeneral(p.value, *writer, p.digits);
      EXPECT_EQ(ReadProbability(text, format), std::optional<double>(p.readBack)) << text;
    }
    // The tails as the report writes them, from the fixed form's table.
    const std::string tail = WriteFixed(0.623046875, *writer);
    EXPECT_EQ(ReadProbability(tail, format), std::optional<double>(0.6230469)) << tail;
    for (const std::int32_t count : {-2147483647 - 1, -5, 0, 2147483647}) {
      const std::string text = WriteInteger(count, *writer);
      EXPECT_EQ(ReadCount(text, format), std::optional<std::int32_t>(count)) << text;
    }
  }
}

#ifdef _WIN32

BOOL CALLBACK AddLocale(LPWSTR name, DWORD /*flags*/, LPARAM names) {
  reinterpret_cast<std::vector<std::wstring>*>(names)->emplace_back(name);
  return TRUE;
}

TEST(LocaleRoundTrip, EveryWindowsLocale) {
  std::vector<std::wstring> names;
  ASSERT_TRUE(
      EnumSystemLocalesEx(AddLocale, LOCALE_ALL, reinterpret_cast<LPARAM>(&names), nullptr));
  ASSERT_GT(names.size(), 100U);
  for (const std::wstring& name : names) {
    ExpectRoundTrip(NumberFormatFromLocaleName(name.c_str()), ToUtf8(name), true);
  }
}

// Under windows_user_locale_test.sh the user's locale carries Control Panel overrides of
// several characters each.
TEST(LocaleRoundTrip, UserLocale) { ExpectRoundTrip(SystemNumberFormat(), "user", false); }

#else

// Qt's text of a number, its digits as ASCII digits.
std::string AsciiDigits(const QLocale& locale, const QString& text) {
  const char32_t zero = locale.zeroDigit().toUcs4().front();
  std::u32string codes = text.toStdU32String();
  for (char32_t& code : codes) {
    if (code >= zero && code <= zero + 9) {
      code = U'0' + (code - zero);
    }
  }
  return QString::fromStdU32String(codes).toStdString();
}

TEST(LocaleRoundTrip, EveryQtLocale) {
  const QList<QLocale> locales =
      QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
  ASSERT_GT(locales.size(), 100);
  for (const QLocale& locale : locales) {
    const NumberFormat format = NumberFormatFromLocale(locale);
    ExpectRoundTrip(format, locale.name().toStdString(), true);
    // A number grouped as Qt groups it in the locale reads as that number. Its first group
    // of three has as many digits as a locale may ask for before it groups at all, which Qt
    // would otherwise take into the group after it.
    const std::string grouped = AsciiDigits(locale, locale.toString(Q_INT64_C(123456789012)));
    EXPECT_EQ(ReadProbability(grouped, format), 123456789012.0)
        << locale.name().toStdString() << ": " << grouped;
  }
}

// Stands in for the system's locale while it lives, with symbols of its own.
class FakeSystemLocale final : public QSystemLocale {
 public:
  explicit FakeSystemLocale(NumberFormat format) : format_(std::move(format)) {}

  QVariant query(QueryType type, QVariant in) const override {
    switch (type) {
      case DecimalPoint:
        return QString::fromStdString(format_.decimalSeparator);
      case GroupSeparator:
        return QString::fromStdString(format_.groupSeparator);
      case PositiveSign:
        return QString::fromStdString(format_.positiveSign);
      case NegativeSign:
        return QString::fromStdString(format_.negativeSign);
      default:
        return QSystemLocale::query(type, std::move(in));
    }
  }

 private:
  NumberFormat format_;
};

// Symbols no real locale has: several characters, several bytes each, a Unicode minus
// between direction marks, a sign that starts like a separator.
TEST(LocaleRoundTrip, SystemLocaleWithSymbolsOfSeveralCharacters) {
  struct Case {
    NumberFormat symbols;
    bool plainSigns;  // whether the ASCII signs read as well
  };
  Case odd{{"\u2E31\u2E31", "\u02D9\u203F", "\u2295plus", "\u2212minus"}, false};
  Case marked{{"\u066B\u066B", "\u2212\u2212", "\u200F+\u200F", "\u200F\u2212\u200F"}, true};
  for (const Case& c : {odd, marked}) {
    const FakeSystemLocale fake(c.symbols);
    const NumberFormat format = SystemNumberFormat();
    EXPECT_EQ(format.decimalSeparator, c.symbols.decimalSeparator);
    EXPECT_EQ(format.groupSeparator, c.symbols.groupSeparator);
    EXPECT_EQ(format.positiveSign, c.symbols.positiveSign);
    EXPECT_EQ(format.negativeSign, c.symbols.negativeSign);
    EXPECT_EQ(format.negativeInfinitySymbol, c.symbols.negativeSign + "\u221E");
    ExpectRoundTrip(format, c.symbols.negativeSign, c.plainSigns);
  }
}

std::vector<std::string> SystemLocales() {
  std::vector<std::string> names;
  FILE* list = popen("locale -a 2>/dev/null", "r");
  if (list == nullptr) {
    return names;
  }
  char line[256];
  while (std::fgets(line, sizeof line, list) != nullptr) {
    std::string name(line);
    name.erase(name.find_last_not_of("\r\n") + 1);
    if (!name.empty()) {
      names.push_back(name);
    }
  }
  pclose(list);
  return names;
}

// The locale's character set as pellmora-calc converts it.
struct LocaleCharset {
  TextEncoding encoding;
  bool found = false;
};

LocaleCharset CharsetOf(const std::string& name) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  LocaleCharset charset;
  if (std::setlocale(LC_CTYPE, name.c_str()) != nullptr) {
    charset.encoding = LocaleTextEncoding();
    charset.found = true;
  }
  std::setlocale(LC_CTYPE, before.c_str());
  return charset;
}

std::string Convert(const std::function<std::string(std::string_view)>& conversion,
                    const std::string& text) {
  return conversion ? conversion(text) : text;
}

// The lines "p = ..." of pellmora-calc's reports.
std::vector<std::string> PLines(const std::string& out) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; (at = out.find("\np = ", at)) != std::string::npos;) {
    at += 5;
    const std::size_t end = out.find('\n', at);
    lines.push_back(out.substr(at, end - at));
  }
  return lines;
}

// The locales of `locale -a` and those that deps.sh generates: the Unicode minus in UTF-8
// and in Latin-1 (where it leaves as "-"), direction marks, a quote as group separator.
TEST(LocaleRoundTrip, EverySystemLocaleThroughPellmoraCalc) {
  std::set<std::string> names = {"sv_SE.UTF-8", "sv_SE.ISO-8859-1", "fa_IR.UTF-8",
                                 "ar_SA.UTF-8", "he_IL.UTF-8",      "de_CH.UTF-8"};
  for (const std::string& name : SystemLocales()) {
    names.insert(name);
  }
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const LocaleCharset charset = CharsetOf(name);
    if (!charset.found) {
      missing.push_back(name);
      continue;
    }
    // What pellmora-calc reads from LC_ALL, and what it writes and reads in the locale's
    // character set.
    const NumberFormat format = NumberFormatFromLocale(QLocale(QString::fromStdString(name)));
    NumberFormat plain = format;
    plain.positiveSign = "+";
    plain.negativeSign = "-";
    std::string input;
    std::vector<std::string> expected;
    for (const WrittenProbability& p : WrittenProbabilities()) {
      const std::string written =
          Convert(charset.encoding.fromUtf8, WriteGeneral(p.value, format, p.digits));
      EXPECT_EQ(ReadProbability(Convert(charset.encoding.toUtf8, written), format), p.readBack)
          << written;
      if (p.digits != 15 || !(p.value >= 0 && p.value <= 1)) {
        continue;  // the report writes p with 15 digits, and only a p it takes
      }
      // The locale's own text, and the same with the keyboard's signs.
      for (const std::string& text :
           {written, Convert(charset.encoding.fromUtf8, WriteGeneral(p.value, plain))}) {
        input += text + " 10 5\n";
        expected.push_back(written);
      }
    }
    const TestSupport::CalcRun run =
        TestSupport::RunCalc(PELLMORA_CALC_BINARY, {}, input, {"LC_ALL=" + name});
    EXPECT_EQ(run.status, 0) << input;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(PLines(run.out), expected);
  }
  if (!missing.empty()) {
    std::string list;
    for (const std::string& name : missing) {
      list += " " + name;
    }
    GTEST_SKIP() << "not generated (scripts/deps.sh test makes them):" << list;
  }
}

#endif

}  // namespace
}  // namespace Pellmora
