// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "tests/support/calc_run.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

// Runs a program to its end with its standard streams tied to files in a fresh temporary folder,
// then returns the exit status and what was written. With files instead of pipes, long input or
// output cannot leave both processes waiting on each other. The folder is removed before
// returning.
extern char** environ;

namespace Pellmora::TestSupport {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsLocaleVariable(const std::string& entry) {
  return entry.starts_with("LC_") || entry.starts_with("LANG=") || entry.starts_with("LANGUAGE=");
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!IsLocaleVariable(*e)) {
      entries.emplace_back(*e);
    }
  }
  for (const std::string& change : changes) {
    const std::string name = NameOf(change);
    // Removing the old entry first keeps changes from piling up under one name, so the later wins:
    // "LANG=C" then "LANG" leaves no LANG.
    std::erase_if(entries, [&](const std::string& entry) { return NameOf(entry) == name; });
    if (change.find('=') != std::string::npos) {
      entries.push_back(change);
    }
  }
  return entries;
}

// The pointers lead into the strings' own buffers, so the strings must outlive them and stay
// unmodified. The closing null marks the end of the array for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

CalcRun RunCalc(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& input, const std::vector<std::string>& environment) {
  // A folder of its own for each run, made with mkdtemp so that no other user's file can
  // stand in for one of the three.
  std::string folder = (std::filesystem::temp_directory_path() / "pellmora_calc_XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so the paths below can only be built after it.
  if (mkdtemp(folder.data()) == nullptr) {
    return {};
  }
  const std::string inPath = folder + "/in";
  const std::string outPath = folder + "/out";
  const std::string errPath = folder + "/err";
  // The temporary stream closes with this statement, which flushes the input before the program
  // opens it.
  std::ofstream(inPath, std::ios::binary) << input;

  std::vector<std::string> argvStrings = {program};
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = Pointers(argvStrings);
  std::vector<std::string> envStrings = ChildEnvironment(environment);
  std::vector<char*> envp = Pointers(envStrings);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, inPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  CalcRun run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    // The output files are read only after this wait, when the program has finished writing; an
    // end by signal leaves status at -1.
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
      run.status = WEXITSTATUS(status);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = ReadFile(outPath);
  run.err = ReadFile(errPath);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return run;
}

}  // namespace Pellmora::TestSupport
