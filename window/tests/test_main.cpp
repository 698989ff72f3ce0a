// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "window/startup.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QtGlobal>

// Runs the registered tests inside one QApplication, returning nonzero if any fail.
int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Qt reads this when QApplication is constructed; a nonempty value already set wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  Pellmora::InstallFontSubstitutions();
  return RUN_ALL_TESTS();
}
