// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT
// A bare QDialog shown modally, as the window is: the floor for start-up and memory.
// bare_dialog [--text]: with --text it holds two labels (see BareKind::Text).

#include "bench/bare_dialog.hpp"

#include <QApplication>
#include <QDialog>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  const bool text = argc > 1 && std::strcmp(argv[1], "--text") == 0;
  QApplication app(argc, argv);
  const std::unique_ptr<QDialog> dialog(MakeBareDialog(text ? BareKind::Text : BareKind::Empty));
  dialog->exec();
  return 0;
}
