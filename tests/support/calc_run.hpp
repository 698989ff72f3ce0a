// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

namespace Pellmora::TestSupport {

struct CalcRun {
  int status = -1;  // the exit status, -1 when the program did not run or exit
  std::string out;
  std::string err;
};

// Runs the pellmora-calc binary at `program` with the arguments, standard input read from
// `input`, standard output and error kept. The caller's locale variables (LC_*, LANG,
// LANGUAGE) are left out of its environment; each entry of `environment` then sets a
// variable ("NAME=value") or removes one ("NAME").
CalcRun RunCalc(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& input, const std::vector<std::string>& environment);

}  // namespace Pellmora::TestSupport
