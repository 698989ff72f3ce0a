#include "console/console_app.hpp"

#include "calculator/calc_request.hpp"

#include <vector>

namespace Pellmora {
namespace {

constexpr int kDone = 0;
constexpr int kRejected = 1;
constexpr int kWrongArguments = 2;

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) {
      return fields;
    }
    const std::size_t end = line.find_first_of(" \t", at);
    fields.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end;
  }
}

bool RunOne(const std::string& p, const std::string& n, const std::string& x,
            const NumberFormat& format, std::ostream& out, std::ostream& err,
            const std::string& errorPrefix) {
  const CalcOutcome outcome = Calculate(p, n, x, format);
  if (!outcome.accepted) {
    err << errorPrefix << outcome.text << '\n';
    return false;
  }
  out << outcome.text;
  return true;
}

int RunLines(ConsoleStreams streams, const NumberFormat& format) {
  int status = kDone;
  std::string line;
  for (long long number = 1; std::getline(streams.in, line); ++number) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    const std::vector<std::string> fields = SplitFields(line);
    const std::string prefix = "line " + std::to_string(number) + ": ";
    if (fields.empty()) {
      continue;
    }
    if (fields.size() != 3) {
      streams.err << prefix << "expected three fields (p n x), found " << fields.size() << '\n';
      status = kRejected;
      continue;
    }
    if (!RunOne(fields[0], fields[1], fields[2], format, streams.out, streams.err, prefix)) {
      status = kRejected;
    }
    if (streams.interactive) {
      streams.out.flush();
      streams.err.flush();
    }
  }
  return status;
}

}  // namespace

const char* ConsoleUsage() {
  return "Usage: pellmora-calc P N X\n"
         "       pellmora-calc < REQUESTS\n"
         "\n"
         "Computes Prob(Sn <= X) and Prob(Sn >= X), where Sn is the number of successes\n"
         "in N independent trials that each succeed with probability P, and writes the\n"
         "report block that the calculator window adds to its log.\n"
         "\n"
         "With no arguments, reads one request per line from standard input, the three\n"
         "fields separated by spaces or tabs, and writes the reports one after another.\n"
         "A rejected request is reported on standard error as \"line N: \" and its message.\n"
         "\n"
         "Numbers are read and written in the user's locale (LC_ALL, LC_NUMERIC, LANG).\n"
         "\n"
         "Options:\n"
         "  -h, --help     show this text and exit\n"
         "  --version      show the version and exit\n"
         "  --             end of options (for a P that starts with a sign)\n"
         "\n"
         "Exit status: 0 when every request was done, 1 when an input was rejected,\n"
         "2 for wrong arguments.\n";
}

int RunConsole(std::span<const std::string> args, ConsoleStreams streams,
               const NumberFormat& format) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    streams.out << ConsoleUsage();
    return kDone;
  }
  if (args.size() == 1 && args[0] == "--version") {
    streams.out << "pellmora-calc " << PELLMORA_VERSION << '\n';
    return kDone;
  }
  if (!args.empty() && args[0] == "--") {
    args = args.subspan(1);
  }
  if (args.empty()) {
    return RunLines(streams, format);
  }
  if (args.size() != 3) {
    streams.err << "pellmora-calc: expected three arguments P N X, or none to read standard "
                   "input\n\n"
                << ConsoleUsage();
    return kWrongArguments;
  }
  return RunOne(args[0], args[1], args[2], format, streams.out, streams.err, "") ? kDone
                                                                                 : kRejected;
}

}  // namespace Pellmora
