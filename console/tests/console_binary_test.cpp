// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// The pellmora-calc binary as a shell runs it: real descriptors, redirections, exit
// statuses and the locale taken from the environment.

#include "console/console_app.hpp"
#include "tests/support/calc_run.hpp"
#include "tests/support/report_blocks.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace Pellmora {
namespace {

using Result = TestSupport::CalcRun;
using TestSupport::kDefaultBlock;

Result RunBinary(const std::vector<std::string>& environment,
                 const std::vector<std::string>& arguments, const std::string& input = "") {
  return TestSupport::RunCalc(PELLMORA_CALC_BINARY, arguments, input, environment);
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

std::string ReadAll(const std::string& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

// A folder of this test's own under the test's temporary folder, made with mkdtemp so that
// parallel runs and other users' files cannot meet it; removed when it goes.
class ScratchFolder {
 public:
  ScratchFolder() : path_(testing::TempDir() + "/pellmora_console_binary_XXXXXX") {
    if (mkdtemp(path_.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp " << path_;
    }
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::string operator/(const char* name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs `env ENVIRONMENT pellmora-calc ARGS` through the shell, for the redirections a spawn
// cannot make: the input on stdin, stdout and stderr in files, then `redirections`, which
// override those (">/dev/full", "<&-").
Result RunShell(const std::string& environment, const std::vector<std::string>& args,
                const std::string& input = "", const std::string& redirections = "") {
  const ScratchFolder folder;
  const std::string inPath = folder / "in";
  const std::string outPath = folder / "out";
  const std::string errPath = folder / "err";
  std::ofstream(inPath, std::ios::binary) << input;
  std::string command = "env " + environment + " " + Quote(PELLMORA_CALC_BINARY);
  for (const std::string& arg : args) {
    command += " " + Quote(arg);
  }
  command +=
      " <" + Quote(inPath) + " >" + Quote(outPath) + " 2>" + Quote(errPath) + " " + redirections;
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(outPath), ReadAll(errPath)};
}

TEST(ConsoleBinary, ReportsAndExitCodes) {
  const Result done = RunBinary({"LC_ALL=C"}, {"0.5", "10", "5"});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.out, kDefaultBlock);
  EXPECT_EQ(done.err, "");

  const Result rejected = RunBinary({"LC_ALL=C"}, {"0.5", "10", "11"});
  EXPECT_EQ(rejected.status, 1);
  EXPECT_EQ(rejected.out, "");
  EXPECT_EQ(rejected.err, "Invalid value for x...x = 11\n");

  const Result lines = RunBinary({"LC_ALL=C"}, {}, "0.5 10 5\nx 1 1\n");
  EXPECT_EQ(lines.status, 1);
  EXPECT_EQ(lines.out, kDefaultBlock);
  EXPECT_EQ(lines.err, "line 2: Invalid value for p...p = x\n");
}

// The console's own forms through the process: their statuses and, with a German locale, the
// level and the bounds in the locale's form.
TEST(ConsoleBinary, RangesQuantilesAndIntervals) {
  const Result range = RunBinary({"LC_ALL=C"}, {}, "0.5 10 3..7\n0.5 10 7..3\n");
  EXPECT_EQ(range.status, 1);
  EXPECT_EQ(range.out, "\np = 0.5\nn = 10\nProb(3 <= Sn <= 7) = 0.8906250\n");
  EXPECT_EQ(range.err, "line 2: Invalid value for x...x = 7..3 (A..B needs A <= B)\n");

  const Result quantile = RunBinary({"LC_ALL=C"}, {"--quantile", "0.5", "9007199254740991", "0.5"});
  EXPECT_EQ(quantile.status, 0);
  EXPECT_EQ(quantile.out,
            "\np = 0.5\nn = 9007199254740991\nq = 0.5\nProb(Sn <= 4503599627370495) = 0.5000000\n");

  const Result level = RunBinary({"LC_ALL=C"}, {"--interval", "0.95"}, "100 7\n");
  EXPECT_EQ(level.status, 0);
  EXPECT_EQ(level.out, "\nn = 100\nx = 7\np >= 0.0286053\np <= 0.1389197\n");
  const Result usage = RunBinary({"LC_ALL=C"}, {"--interval", "0.95", "--quantile"});
  EXPECT_EQ(usage.status, 2);

  const Result german = RunBinary({"LC_ALL=de_DE.UTF-8"}, {"--interval", "0,95", "100", "7"});
  EXPECT_EQ(german.status, 0);
  EXPECT_EQ(german.out, "\nn = 100\nx = 7\np >= 0,0286053\np <= 0,1389197\n");
  const Result rejected = RunBinary({"LC_ALL=de_DE.UTF-8"}, {"--interval", "0.95", "100", "7"});
  EXPECT_EQ(rejected.status, 1);
  EXPECT_EQ(rejected.err,
            "Invalid value for level...level = 0.95 (between 0 and 1, neither included)\n");
}

// Each way a run can fail, with the status, stdout and stderr it must give.
TEST(ConsoleBinary, FailurePaths) {
  const std::string tooLong(kMaxRequestBytes + 1, '7');
  const std::string tryHelp = "Try 'pellmora-calc --help' for more information.\n";
  const std::string noSpace = "pellmora-calc: cannot write the results: No space left on device\n";
  const std::string badOut = "pellmora-calc: cannot write the results: Bad file descriptor\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    const char* redirections;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {"full device, one request", {"0.5", "10", "5"}, "", ">/dev/full", 3, "", noSpace},
      {"full device, a batch", {}, "0.5 10 5\n0.3 20 7\n", ">/dev/full", 3, "", noSpace},
      {"full device, help", {"--help"}, "", ">/dev/full", 3, "", noSpace},
      {"full device, version", {"--version"}, "", ">/dev/full", 3, "", noSpace},
      {"closed stdout, one request", {"0.5", "10", "5"}, "", ">&-", 3, "", badOut},
      {"closed stdout, a batch", {}, "0.5 10 5\n", ">&-", 3, "", badOut},
      {"closed stdout, help", {"--help"}, "", ">&-", 3, "", badOut},
      {"closed stdout, nothing to write",
       {"1.5", "10", "5"},
       "",
       ">&-",
       1,
       "",
       "Invalid value for p...p = 1.5\n"},
      {"closed stderr with a message to write", {"1.5", "10", "5"}, "", "2>&-", 3, "", ""},
      {"stdin a directory",
       {},
       "",
       "</",
       4,
       "",
       "pellmora-calc: cannot read the requests: Is a directory\n"},
      {"closed stdin",
       {},
       "",
       "<&-",
       4,
       "",
       "pellmora-calc: cannot read the requests: Bad file descriptor\n"},
      {"closed stdin, not needed", {"0.5", "10", "5"}, "", "<&-", 0, kDefaultBlock, ""},
      {"an over-long line, then a valid one",
       {},
       tooLong + "\n0.5 10 5\n",
       "",
       1,
       kDefaultBlock,
       "line 1: longer than 100000 bytes\n"},
      {"an over-long argument",
       {"0.5", "10", tooLong},
       "",
       "",
       1,
       "",
       "argument 3: longer than 100000 bytes\n"},
      {"help before operands", {"--help", "0.5", "10"}, "", "", 0, ConsoleUsage(), ""},
      {"an unknown option",
       {"--bogus", "10", "5"},
       "",
       "",
       2,
       "",
       "pellmora-calc: unknown option '--bogus'\n" + tryHelp},
      {"an option after the operands",
       {"0.5", "10", "5", "--digits=3"},
       "",
       "",
       2,
       "",
       "pellmora-calc: expected three operands P N X, or none to read standard input; found 4\n" +
           tryHelp},
      {"\"--\" after the operands",
       {"0.5", "10", "5", "--"},
       "",
       "",
       2,
       "",
       "pellmora-calc: expected three operands P N X, or none to read standard input; found 4\n" +
           tryHelp},
      {"\"--\" before a negative p",
       {"--", "-0.5", "10", "5"},
       "",
       "",
       1,
       "",
       "Invalid value for p...p = -0.5\n"},
  };
  for (const auto& c : cases) {
    const Result result = RunShell("LC_ALL=C", c.args, c.input, c.redirections);
    EXPECT_EQ(result.status, c.status) << c.name;
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
  }
}

// With SIGPIPE ignored a vanished reader is a failed write like any other, and the run
// ends on it instead of computing the rest.
TEST(ConsoleBinary, ReaderGoneWithSigpipeIgnored) {
  const ScratchFolder folder;
  {
    std::ofstream input(folder / "in");
    for (int i = 0; i < 50'000; ++i) {
      input << "0.5 10 5\n";
    }
  }
  const std::string command = "trap '' PIPE; (env LC_ALL=C " + Quote(PELLMORA_CALC_BINARY) + " <" +
                              Quote(folder / "in") + " 2>" + Quote(folder / "err") + "; echo $? >" +
                              Quote(folder / "status") + ") | head -c 1 >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(ReadAll(folder / "status"), "3\n");
  EXPECT_EQ(ReadAll(folder / "err"), "pellmora-calc: cannot write the results: Broken pipe\n");
}

TEST(ConsoleBinary, FollowsTheLocaleOfTheEnvironment) {
  // Qt takes the number symbols from LC_ALL / LC_NUMERIC / LANG even when the C library
  // has no such locale generated, and reading ignores the C library's locale.
  const Result german = RunBinary({"LC_ALL=de_DE.UTF-8"}, {"0,3", "20", "7"});
  EXPECT_EQ(german.status, 0);
  EXPECT_EQ(german.out,
            "\np = 0,3\nn = 20\nProb(Sn <= 7) = 0,7722718\nProb(Sn >= 7) = 0,3919902\n");
  // Read as -0.5 and written again, which drops the zero; a locale without this sign and
  // separator would echo the text as typed.
  const Result swedish = RunBinary({"LC_ALL=sv_SE.UTF-8"}, {"\u22120,50", "20", "7"});
  EXPECT_EQ(swedish.status, 1);
  EXPECT_EQ(swedish.err, "Invalid value for p...p = \u22120,5\n");
  EXPECT_EQ(RunBinary({"LANG=C", "LC_ALL=", "LC_NUMERIC=de_DE.UTF-8"}, {"0,5", "10", "5"}).out,
            "\np = 0,5\nn = 10\nProb(Sn <= 5) = 0,6230469\nProb(Sn >= 5) = 0,6230469\n");
  // What the Swedish locale writes reads in English too; a thousandth typed with a comma for
  // the point is no number there, not 1.
  const Result english = RunBinary({"LC_ALL=en_US.UTF-8"}, {}, "1E\u221205 10 0\n0,001 10 5\n");
  EXPECT_EQ(english.status, 1);
  EXPECT_EQ(english.out,
            "\np = 1E-05\nn = 10\nProb(Sn <= 0) = 0.9999000\nProb(Sn >= 0) = 1.0000000\n");
  EXPECT_EQ(english.err, "line 2: Invalid value for p...p = 0,001\n");
}

// A right-to-left override would show "5.0" as "0.5", and a byte-order mark cannot be seen:
// the echo writes them as escapes.
TEST(ConsoleBinary, EchoesShowInvisibleCharactersAsEscapes) {
  const Result run = RunBinary({"LC_ALL=C.UTF-8"}, {}, "\u202e5.0 10 5\n\uFEFF0.3 20 7\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "line 1: Invalid value for p...p = \\u202e5.0\n"
            "line 2: Invalid value for p...p = \\ufeff0.3\n");
}

// pellmora-calc with pipes on stdin and stdout, as a program that drives it holds them;
// `nonBlocking` sets O_NONBLOCK on the program's ends. Stderr goes to `errPath`.
class CoProcess {
 public:
  CoProcess(bool nonBlocking, const std::string& errPath) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    if (nonBlocking) {
      fcntl(in[0], F_SETFL, fcntl(in[0], F_GETFL) | O_NONBLOCK);
      fcntl(out[1], F_SETFL, fcntl(out[1], F_GETFL) | O_NONBLOCK);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    for (const int fd : {in[0], in[1], out[0], out[1]}) {
      posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::string program = PELLMORA_CALC_BINARY;
    char* argv[] = {program.data(), nullptr};
    std::string locale = "LC_ALL=C";
    char* envp[] = {locale.data(), nullptr};
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp) != 0) {
      ADD_FAILURE() << "posix_spawn " << program;
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    toCalc = in[1];
    fromCalc = out[0];
  }
  ~CoProcess() {
    CloseInput();
    if (fromCalc >= 0) {
      close(fromCalc);
    }
    if (pid_ > 0) {
      Wait();
    }
  }
  CoProcess(const CoProcess&) = delete;
  CoProcess& operator=(const CoProcess&) = delete;

  void CloseInput() {
    if (toCalc >= 0) {
      close(toCalc);
      toCalc = -1;
    }
  }
  // Reads until `size` bytes came or 30 s passed without any (a guard against a hang,
  // not a timing).
  std::string Read(std::size_t size) {
    std::string got;
    char buffer[4096];
    while (got.size() < size) {
      pollfd entry{fromCalc, POLLIN, 0};
      if (poll(&entry, 1, 30'000) <= 0) {
        break;
      }
      const ssize_t n = read(fromCalc, buffer, std::min(sizeof buffer, size - got.size()));
      if (n <= 0) {
        break;
      }
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  int toCalc = -1;
  int fromCalc = -1;

 private:
  pid_t pid_ = -1;
};

bool WriteAll(int fd, const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    const ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n <= 0) {
      return false;
    }
    at += static_cast<std::size_t>(n);
  }
  return true;
}

// A program that writes one request and waits for its report gets each report.
TEST(ConsoleBinary, AnswersACoProcessLineByLine) {
  const ScratchFolder folder;
  CoProcess calc(false, folder / "err");
  const std::string block = kDefaultBlock;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(WriteAll(calc.toCalc, "0.5 10 5\n"));
    ASSERT_EQ(calc.Read(block.size()), block) << "report " << i + 1;
  }
  ASSERT_TRUE(WriteAll(calc.toCalc, "0.5 10 11\n0.5 10 5\n"));
  EXPECT_EQ(calc.Read(block.size()), block);
  calc.CloseInput();
  EXPECT_EQ(calc.Read(1), "");
  EXPECT_EQ(calc.Wait(), 1);
  EXPECT_EQ(ReadAll(folder / "err"), "line 4: Invalid value for x...x = 11\n");
}

// Descriptors left non-blocking by the caller are waited on, never taken for failures.
TEST(ConsoleBinary, WaitsOnNonBlockingDescriptors) {
  const ScratchFolder folder;
  CoProcess calc(true, folder / "err");
  constexpr int kLines = 50'000;
  std::thread writer([&calc] {
    std::string lines;
    for (int i = 0; i < kLines; ++i) {
      lines += "0.5 10 5\n";
    }
    // In pieces with pauses, so that the program finds its input empty now and then.
    for (std::size_t at = 0; at < lines.size(); at += 100'000) {
      WriteAll(calc.toCalc, lines.substr(at, 100'000));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    calc.CloseInput();
  });
  const std::string block = kDefaultBlock;
  const std::string out = calc.Read(block.size() * kLines + 1);
  writer.join();
  EXPECT_EQ(calc.Wait(), 0);
  EXPECT_EQ(ReadAll(folder / "err"), "");
  EXPECT_EQ(out.size(), block.size() * kLines);
  EXPECT_EQ(out.substr(0, block.size()), block);
}

bool HasLocale(const char* name) {
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  const bool found = std::setlocale(LC_CTYPE, name) != nullptr;
  std::setlocale(LC_CTYPE, before.c_str());
  return found;
}

// In a Latin-1 locale the arguments and lines are read as Latin-1 and the output is
// written in it: U+2212 as "-", "…" as "...".
TEST(ConsoleBinary, WritesInTheLocaleCharacterSet) {
  const char* const latin1 = "sv_SE.ISO-8859-1";
  if (!HasLocale(latin1)) {
    GTEST_SKIP() << latin1 << " is not generated (localedef -i sv_SE -f ISO-8859-1 " << latin1
                 << ")";
  }
  const std::vector<std::string> environment = {std::string("LC_ALL=") + latin1};
  const Result small = RunBinary(environment, {"0,00001", "10", "0"});
  EXPECT_EQ(small.status, 0);
  EXPECT_EQ(small.out,
            "\np = 1E-05\nn = 10\nProb(Sn <= 0) = 0,9999000\nProb(Sn >= 0) = 1,0000000\n");
  // "é" is one byte in Latin-1 and two in UTF-8; it comes back as the one byte.
  const Result accent = RunBinary(environment, {}, "0,5\xE9 10 5\n");
  EXPECT_EQ(accent.status, 1);
  EXPECT_EQ(accent.err, "line 1: Invalid value for p...p = 0,5\xE9\n");
  // The group separator is U+00A0, one byte in Latin-1: "1 000" reads as 1000.
  const Result grouped = RunBinary(environment, {std::string("1\xA0") + "000", "10", "5"});
  EXPECT_EQ(grouped.err, "Invalid value for p...p = 1000\n");
  const Result cut = RunBinary(environment, {"0,5", std::string(2000, '\xE9'), "5"});
  EXPECT_EQ(cut.err, "Invalid value for n...n = " + std::string(1000 - 26, '\xE9') + "...\n");
}

TEST(ConsoleBinary, NeedsNoDisplay) {
  const Result done = RunBinary({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=none", "LC_ALL=C"},
                                {"0.5", "1030", "515"});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.out,
            "\np = 0.5\nn = 1030\nProb(Sn <= 515) = 0.5124276\nProb(Sn >= 515) = 0.5124276\n");
}

}  // namespace
}  // namespace Pellmora
