// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "console/console_app.hpp"

#include "calculator/calc_request.hpp"
#include "console/line_reader.hpp"
#include "console/options.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace Pellmora {
namespace {

constexpr std::size_t kOutputBuffer = 65'536;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// One output stream in the locale's character set. The first failed write is kept and
// every later one is skipped, so that the run can end on it.
class Output {
 public:
  Output(ByteSink& sink, const TextEncoding& encoding, std::size_t buffer)
      : sink_(sink), encoding_(encoding), buffer_(buffer) {
    pending_.reserve(buffer);
  }

  void Write(std::string_view utf8) {
    if (error_ != 0) {
      return;
    }
    if (encoding_.fromUtf8) {
      pending_ += encoding_.fromUtf8(utf8);
    } else {
      pending_ += utf8;
    }
    if (pending_.size() >= buffer_) {
      Flush();
    }
  }

  void Flush() {
    if (error_ != 0 || pending_.empty()) {
      return;
    }
    used_ = true;
    error_ = sink_.Write(pending_);
    pending_.clear();
  }

  // The last flush and the close, where a delayed error shows. A stream that was closed
  // before the run and never written to is no failure, as for any tool that has nothing
  // to say.
  int Finish() {
    Flush();
    if (error_ != 0) {
      return error_;
    }
    const int closed = sink_.Close();
    if (closed != 0 && !(closed == EBADF && !used_)) {
      error_ = closed;
    }
    return error_;
  }

  int error() const { return error_; }

  // The buffer itself, for UTF-8 text appended in place and then announced with Appended;
  // nullptr where the text has to be converted first.
  std::string* Direct() { return encoding_.fromUtf8 || error_ != 0 ? nullptr : &pending_; }
  void Appended() {
    if (pending_.size() >= buffer_) {
      Flush();
    }
  }

 private:
  ByteSink& sink_;
  const TextEncoding& encoding_;
  std::size_t buffer_;
  std::string pending_;
  int error_ = 0;
  bool used_ = false;
};

// The fields of a line, separated by spaces and tabs, as views into it.
void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
  fields.clear();
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  for (std::size_t at = 0; at < line.size();) {
    if (blank(line[at])) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < line.size() && !blank(line[at])) {
      ++at;
    }
    fields.push_back(line.substr(start, at - start));
  }
}

// The text in UTF-8: itself where the locale's set is UTF-8, else its conversion, kept in
// `converted`.
std::string_view ToUtf8(const TextEncoding& encoding, std::string_view text,
                        std::string& converted) {
  if (!encoding.toUtf8) {
    return text;
  }
  converted = encoding.toUtf8(text);
  return converted;
}

// A message as a terminal may show it: control characters and bytes that are not UTF-8
// are written as escapes (\x1b, \u009b), so that a field cannot send a sequence to the
// terminal. Everything else stays as it is.
std::string TerminalSafe(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  const auto escape = [&safe](const char* form, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, form, value);
    safe += buffer;
  };
  const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  for (std::size_t at = 0; at < text.size();) {
    const unsigned lead = byte(at);
    if (lead < 0x80U) {
      if (lead < 0x20U || lead == 0x7FU) {
        escape("\\x%02x", lead);
      } else {
        safe += static_cast<char>(lead);
      }
      ++at;
      continue;
    }
    // The length of a well-formed sequence and the smallest code point it may hold, which
    // rules out overlong forms.
    const std::size_t length = lead >= 0xC2U && lead <= 0xDFU   ? 2
                               : lead >= 0xE0U && lead <= 0xEFU ? 3
                               : lead >= 0xF0U && lead <= 0xF4U ? 4
                                                                : 0;
    char32_t code = length == 2 ? lead & 0x1FU : length == 3 ? lead & 0x0FU : lead & 0x07U;
    bool valid = length != 0 && at + length <= text.size();
    for (std::size_t i = 1; valid && i < length; ++i) {
      valid = (byte(at + i) & 0xC0U) == 0x80U;
      code = (code << 6U) | (byte(at + i) & 0x3FU);
    }
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    valid = valid && code >= least && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      escape("\\x%02x", lead);
      ++at;
    } else if (code <= 0x9F) {
      escape("\\u%04x", static_cast<unsigned>(code));
      at += length;
    } else {
      safe.append(text.substr(at, length));
      at += length;
    }
  }
  return safe;
}

// "line N: " before a message about line N; nothing for the command line's operands (0).
std::string LinePrefix(long long line) {
  return line > 0 ? "line " + std::to_string(line) + ": " : std::string();
}

std::string TooLong(std::string_view what) {
  return std::string(what) + ": longer than " + std::to_string(kMaxRequestBytes) + " bytes\n";
}

class Console {
 public:
  Console(const ConsoleIo& io, const NumberFormat& format)
      : io_(io),
        format_(format),
        out_(io.out, io.encoding, kOutputBuffer),
        err_(io.err, io.encoding, 0) {}

  int Run(std::span<const std::string> args) {
    std::vector<std::string> utf8;
    utf8.reserve(args.size());
    std::string converted;
    for (const std::string& arg : args) {
      utf8.emplace_back(ToUtf8(io_.encoding, arg, converted));
    }
    const ConsoleOptions options = ParseOptions(utf8);
    form_ = ReportForm{options.digits, options.logarithms, options.point};
    question_ = options.level      ? Question::kInterval
                : options.quantile ? Question::kQuantile
                                   : Question::kTails;
    int status = kExitDone;
    switch (options.action) {
      case ConsoleOptions::Action::Help:
        out_.Write(ConsoleUsage());
        break;
      case ConsoleOptions::Action::Version:
        out_.Write("pellmora-calc " PELLMORA_VERSION "\n");
        break;
      case ConsoleOptions::Action::UsageError:
        Message(CutMessage("pellmora-calc: " + options.error, kMessageShownCharacters));
        err_.Write("Try 'pellmora-calc --help' for more information.\n");
        status = kExitUsage;
        break;
      case ConsoleOptions::Action::Run:
        status = CheckLevel(options.level);
        if (status == kExitDone) {
          status = options.operands.empty() ? RunLines() : RunArguments(args, options.operands);
        }
        break;
    }
    return Finish(status);
  }

 private:
  // The interval's level, read once for the whole run in the locale's form: a level that is
  // no probability between 0 and 1 rejects every request, so none is read.
  int CheckLevel(const std::optional<std::string>& text) {
    if (!text) {
      return kExitDone;
    }
    const LevelOutcome read = ReadLevel(*text, format_);
    if (!read.level) {
      Message(CutMessage(read.message, kMessageShownCharacters));
      return kExitRejected;
    }
    level_ = *read.level;
    return kExitDone;
  }

  int RunArguments(std::span<const std::string> raw, const std::vector<std::string>& operands) {
    // The operands are the last arguments; their length is counted as given.
    const std::size_t first = raw.size() - operands.size();
    for (std::size_t i = 0; i < operands.size(); ++i) {
      if (raw[first + i].size() > kMaxRequestBytes) {
        err_.Write(TooLong("argument " + std::to_string(first + i + 1)));
        return kExitRejected;
      }
    }
    std::vector<std::string_view> fields(operands.begin(), operands.end());
    return Request(fields, 0) ? kExitDone : kExitRejected;
  }

  int RunLines() {
    // What is pending goes out whenever the input has nothing ready, so that a program
    // that waits for each report gets it, while a batch keeps the large buffer.
    LineReader reader(io_.in, kMaxRequestBytes, [this] { out_.Flush(); });
    int status = kExitDone;
    std::string_view raw;
    std::string converted;
    std::vector<std::string_view> fields;
    for (long long number = 1; out_.error() == 0; ++number) {
      const LineReader::Result result = reader.Next(raw);
      if (result == LineReader::Result::End) {
        break;
      }
      if (result == LineReader::Result::Error) {
        err_.Write(std::string("pellmora-calc: cannot read the requests: ") +
                   std::strerror(reader.error()) + "\n");
        return kExitReadFailed;
      }
      if (result == LineReader::Result::TooLong) {
        err_.Write(TooLong("line " + std::to_string(number)));
        status = kExitRejected;
        continue;
      }
      // A file saved as UTF-8 with a byte-order mark starts with one; it is no part of
      // the first request.
      if (number == 1 && raw.starts_with(kByteOrderMark)) {
        raw.remove_prefix(kByteOrderMark.size());
      }
      std::string_view line = ToUtf8(io_.encoding, raw, converted);
      if (line.ends_with('\r')) {
        line.remove_suffix(1);
      }
      SplitFields(line, fields);
      if (fields.empty()) {
        continue;
      }
      if (fields.size() != FieldCount()) {
        err_.Write(LinePrefix(number) + "expected " + FieldNames() + ", found " +
                   std::to_string(fields.size()) + "\n");
        status = kExitRejected;
        continue;
      }
      if (!Request(fields, number)) {
        status = kExitRejected;
      }
      if (io_.interactive) {
        out_.Flush();
      }
    }
    return status;
  }

  std::size_t FieldCount() const { return question_ == Question::kInterval ? 2 : 3; }
  const char* FieldNames() const {
    switch (question_) {
      case Question::kInterval:
        return "two fields (n x)";
      case Question::kQuantile:
        return "three fields (p n q)";
      case Question::kTails:
        break;
    }
    return "three fields (p n x)";
  }

  // One request from its fields; `line` is its line's number, or 0 for the command line's
  // operands.
  bool Request(std::span<const std::string_view> fields, long long line) {
    // The block goes straight into the output buffer where no conversion stands between.
    std::string* direct = out_.Direct();
    std::string& text = direct != nullptr ? *direct : text_;
    if (direct == nullptr) {
      text_.clear();
    }
    const std::size_t start = text.size();
    if (CalculateConsole(fields, question_, level_, format_, form_, text)) {
      if (direct != nullptr) {
        out_.Appended();
      } else {
        out_.Write(text_);
      }
      return true;
    }
    const std::string message = text.substr(start);
    text.resize(start);
    Message(LinePrefix(line) + CutMessage(message, kMessageShownCharacters));
    return false;
  }

  // One line on standard error that may echo what the user gave.
  void Message(std::string_view text) { err_.Write(TerminalSafe(text) + "\n"); }

  int Finish(int status) {
    if (const int error = out_.Finish(); error != 0) {
      err_.Write(std::string("pellmora-calc: cannot write the results: ") + std::strerror(error) +
                 "\n");
      status = kExitWriteFailed;
    }
    // Nothing is left to report a failure of standard error on but the status.
    if (err_.Finish() != 0) {
      status = kExitWriteFailed;
    }
    return status;
  }

  const ConsoleIo& io_;
  const NumberFormat& format_;
  Output out_;
  Output err_;
  ReportForm form_;
  Question question_ = Question::kTails;
  double level_ = 0.0;
  // A request's block or message where it cannot go straight to the output, its memory
  // kept from one request to the next.
  std::string text_;
};

}  // namespace

std::string CutMessage(const std::string& text, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // A character starts at every byte that is not a continuation byte.
    if ((byte & 0xC0U) != 0x80U && characters++ == limit) {
      return text.substr(0, at) + "\u2026";
    }
  }
  return text;
}

const char* ConsoleUsage() {
  return "Usage: pellmora-calc [OPTION]... [--] P N X\n"
         "       pellmora-calc [OPTION]... [--] P N A..B\n"
         "       pellmora-calc --quantile [OPTION]... [--] P N Q\n"
         "       pellmora-calc --interval LEVEL [OPTION]... [--] N X\n"
         "       pellmora-calc [OPTION]... < REQUESTS\n"
         "\n"
         "Computes Prob(Sn <= X) and Prob(Sn >= X), where Sn is the number of successes\n"
         "in N independent trials that each succeed with probability P, and writes the\n"
         "report block that the calculator window adds to its log. N may reach\n"
         "9007199254740991 (2^53 - 1) and X lies from 0 to N.\n"
         "\n"
         "A range A..B in place of X, with 0 <= A <= B <= N, writes the one line\n"
         "Prob(A <= Sn <= B) instead of the two tails: 0.5 10 3..7 gives\n"
         "Prob(3 <= Sn <= 7) = 0.8906250.\n"
         "\n"
         "With no operands, reads one request per line from standard input, the three\n"
         "fields (two with --interval) separated by spaces or tabs, and writes the\n"
         "reports one after another. A rejected request is reported on standard error\n"
         "as \"line N: \" and its message.\n"
         "A line or an argument may hold 100000 bytes; a longer one is rejected.\n"
         "\n"
#ifdef _WIN32
         "Numbers are read and written as the Region settings of Windows give them,\n"
         "text in UTF-8.\n"
#else
         "Numbers are read and written in the user's locale (LC_ALL, LC_NUMERIC, LANG),\n"
         "text in the locale's character set (LC_ALL, LC_CTYPE, LANG).\n"
#endif
         "\n"
         "Options (before the operands):\n"
         "  --quantile     read the third operand as a probability Q from 0 to 1 and\n"
         "                 write the quantile X, the smallest count with\n"
         "                 Prob(Sn <= X) >= Q, as \"q = Q\" and \"Prob(Sn <= X) = ...\":\n"
         "                 --quantile 0.5 100 0.95 gives X = 58. The upper critical\n"
         "                 value of a test at level ALPHA, the least C with\n"
         "                 Prob(Sn >= C) <= ALPHA, is X + 1 for --quantile P N 1-ALPHA\n"
         "                 (59 for ALPHA = 0.05 here)\n"
         "  --interval=LEVEL\n"
         "                 take the two operands N X and write the exact\n"
         "                 (Clopper-Pearson) interval for p at LEVEL, between 0 and 1,\n"
         "                 as \"p >= L\" and \"p <= U\": --interval 0.95 100 7 gives\n"
         "                 p >= 0.0286053 and p <= 0.1389197\n"
         "  --digits=N     write the probabilities with N significant digits (1 to 17)\n"
         "                 instead of seven decimals, from the double nearest the exact\n"
         "                 value (correctly rounded at every N, tested against 45-digit\n"
         "                 references); the default's tails above 1029 trials are\n"
         "                 within 1.5e-15 relative\n"
         "  --log          write their natural logarithms instead, as\n"
         "                 \"log Prob(Sn <= X) = ...\", with 15 significant digits (N\n"
         "                 with --digits): finite even for a tail far below 1E-308,\n"
         "                 such as that of 0.5 2000 0, -1386.29436111989\n"
         "  --point        add Prob(Sn = X) after the tails, written as they are (not\n"
         "                 with a range or --interval)\n"
#ifdef _WIN32
         "  -h, --help, /?, -?\n"
         "                 show this text and exit\n"
#else
         "  -h, --help     show this text and exit\n"
#endif
         "  --version      show the version and exit\n"
         "  --             end of options, for a P such as -NaN that starts with \"-\"\n"
         "                 and neither a digit nor a point (-0.5 needs none)\n"
         "\n"
         "Exit status: 0 when every request was done, 1 when an input was rejected,\n"
         "2 for wrong arguments, 3 when the results could not be written, 4 when the\n"
         "requests could not be read.\n";
}

int RunConsole(std::span<const std::string> args, const ConsoleIo& io, const NumberFormat& format) {
  Console console(io, format);
  return console.Run(args);
}

}  // namespace Pellmora
