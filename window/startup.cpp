// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "window/startup.hpp"

#include "design/form1_design.hpp"

#include <QApplication>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>

namespace Pellmora {

namespace {

QtMessageHandler previousHandler = nullptr;

// Qt reports a platform it cannot start with a fatal message and then aborts.
void ExitOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fputs(kNoDisplayMessage, stderr);
    std::fflush(stderr);
    std::_Exit(kExitNoDisplay);
  }
  if (previousHandler != nullptr) {
    previousHandler(type, context, message);
  }
}

}  // namespace

bool DisplayNamed() {
  return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
         !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
  previousHandler = qInstallMessageHandler(ExitOnFatal);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(previousHandler);
  previousHandler = nullptr;
  return application;
}

void InstallFontSubstitutions() {
  // Proportional faces like the design font first; the fixed-pitch IPAGothic spaces Latin
  // text out, so it comes last.
  QFont::insertSubstitutions(QString::fromUtf8(Design::kFontFamily.data(),
                                               static_cast<qsizetype>(Design::kFontFamily.size())),
                             {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP"),
                              QStringLiteral("IPAGothic")});
}

}  // namespace Pellmora
