// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "console/options.hpp"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace Pellmora {
namespace {

// What an option without a value does: act at once, or set its flag for the run; --digits
// and --interval, the ones with a value, set it for the run.
struct LongOptionName {
  std::string_view name;
  ConsoleOptions::Action action;
  bool takesValue;
  // Null for the options that act at once and for those with a value. After the takesValue check,
  // ParseOptions tells --log, --point and --quantile from --help and --version by it.
  bool ConsoleOptions::*flag = nullptr;
};

// The first letters all differ, so one letter is enough: "--l" is --log. A new name that shares a
// beginning makes the shortest accepted prefix longer, and one that is itself a prefix of two
// others must stand before the second of them, or the search reports it as ambiguous.
constexpr std::array<LongOptionName, 7> kLongOptions{{
    {"help", ConsoleOptions::Action::Help, false},
    {"version", ConsoleOptions::Action::Version, false},
    {"digits", ConsoleOptions::Action::Run, true},
    {"interval", ConsoleOptions::Action::Run, true},
    {"log", ConsoleOptions::Action::Run, false, &ConsoleOptions::logarithms},
    {"point", ConsoleOptions::Action::Run, false, &ConsoleOptions::point},
    {"quantile", ConsoleOptions::Action::Run, false, &ConsoleOptions::quantile},
}};

// Starts from fresh options, so flags and values read before the mistake are dropped.
ConsoleOptions Fail(std::string error) {
  ConsoleOptions options;
  options.action = ConsoleOptions::Action::UsageError;
  options.error = std::move(error);
  return options;
}

ConsoleOptions Act(ConsoleOptions::Action action) {
  ConsoleOptions options;
  options.action = action;
  return options;
}

// Two characters at most keep the sum far from overflow. "05" reads as 5, while "0", "18", "+5"
// and "017" give nullopt.
std::optional<int> ReadDigits(std::string_view text) {
  if (text.empty() || text.size() > 2) {
    return std::nullopt;
  }
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    value = value * 10 + (c - '0');
  }
  if (value < kMinDigits || value > kMaxDigits) {
    return std::nullopt;
  }
  return value;
}

// An empty argument and a lone "-" are operands too. A false result promises at least two
// characters, which the look at arg[1] in ParseOptions relies on.
bool IsOperand(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') {
    return true;
  }
  return (arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.';
}

}  // namespace

ConsoleOptions ParseOptions(std::span<const std::string> args) {
  ConsoleOptions options;
  std::size_t at = 0;
  while (at < args.size()) {
    const std::string_view arg = args[at];
    // Tested before IsOperand, which says false for "--" and would send it on as a long option
    // with an empty name.
    if (arg == "--") {
      ++at;
      break;
    }
#ifdef _WIN32
    // The help switches of Windows' own commands.
    if (arg == "/?" || arg == "-?") {
      return Act(ConsoleOptions::Action::Help);
    }
#endif
    if (IsOperand(arg)) {
      break;
    }
    // From here on `at` is the argument after the option, where a separate value is taken from.
    ++at;
    if (!arg.starts_with("--")) {
      // -h is the only short option, and it ends the reading: the rest of a cluster such
      // as -hx is never looked at. The whole argument is named, since it may be a value
      // such as -∞ that needed "--".
      if (arg[1] != 'h') {
        return Fail("unknown option '" + std::string(arg) + "'");
      }
      return Act(ConsoleOptions::Action::Help);
    }
    const std::string_view body = arg.substr(2);
    const std::size_t equals = body.find('=');
    const std::string_view name = body.substr(0, equals);
    const LongOptionName* match = nullptr;
    // An exact name wins at once; a prefix match has to go on, since a second one makes it
    // ambiguous. "--=5" has an empty name, which begins them all, and fails that way.
    for (const LongOptionName& candidate : kLongOptions) {
      if (candidate.name == name) {
        match = &candidate;
        break;
      }
      if (candidate.name.starts_with(name)) {
        if (match != nullptr) {
          return Fail("option '" + std::string(arg) + "' is ambiguous");
        }
        match = &candidate;
      }
    }
    if (match == nullptr) {
      return Fail("unknown option '" + std::string(arg) + "'");
    }
    const std::string full = "--" + std::string(match->name);
    if (!match->takesValue) {
      if (equals != std::string_view::npos) {
        return Fail("option '" + full + "' doesn't allow an argument");
      }
      if (match->flag != nullptr) {
        options.*(match->flag) = true;
        continue;
      }
      return Act(match->action);
    }
    std::string_view value;
    // "--digits=" gives an empty value, which ReadDigits refuses. Without "=" the next argument is
    // the value whatever it looks like, even "--log" or "--".
    if (equals != std::string_view::npos) {
      value = body.substr(equals + 1);
    } else if (at < args.size()) {
      value = args[at++];
    } else {
      return Fail("option '" + full + "' requires an argument");
    }
    if (match->name == "interval") {
      options.level = std::string(value);
      continue;
    }
    const auto digits = ReadDigits(value);
    if (!digits) {
      return Fail("invalid number of digits '" + std::string(value) + "' (from 1 to 17)");
    }
    options.digits = *digits;
  }
  options.operands.assign(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
  // Checked after the loop, so that the order of the options makes no difference.
  if (options.level) {
    for (const auto& [flag, name] :
         {std::pair{options.quantile, "--quantile"}, std::pair{options.point, "--point"}}) {
      if (flag) {
        return Fail(std::string("option '--interval' cannot be combined with '") + name + "'");
      }
    }
  }
  const std::size_t wanted = options.level ? 2 : 3;
  if (!options.operands.empty() && options.operands.size() != wanted) {
    const char* const expected = options.level      ? "two operands N X"
                                 : options.quantile ? "three operands P N Q"
                                                    : "three operands P N X";
    return Fail(std::string("expected ") + expected + ", or none to read standard input; found " +
                std::to_string(options.operands.size()));
  }
  return options;
}

}  // namespace Pellmora
