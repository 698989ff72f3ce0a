// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "numberformat/system_number_format.hpp"
#include "window/form1.hpp"
#include "window/startup.hpp"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
  if (!Pellmora::DisplayNamed()) {
    std::fputs(Pellmora::kNoDisplayMessage, stderr);
    return Pellmora::kExitNoDisplay;
  }
  // The program takes no arguments: Qt sees the program name only.
  char programName[] = "pellmora";
  char* qtArgv[] = {argc > 0 ? argv[0] : programName, nullptr};
  int qtArgc = 1;
  const auto application = Pellmora::StartApplication(qtArgc, qtArgv);
  Pellmora::InstallFontSubstitutions();
  {
    Pellmora::Form1 form(Pellmora::SystemNumberFormat());
    form.exec();
  }
  return 0;
}
