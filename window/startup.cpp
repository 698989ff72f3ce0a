// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#include "window/startup.hpp"

#include "design/form1_design.hpp"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Pellmora {

namespace {

QtMessageHandler previousHandler = nullptr;
// The platform plugins Qt found missing while it started.
std::vector<std::string> missingPlugins;

// Qt tells of a platform plugin it cannot find only in words, in a warning of its plugin
// category: the name is the first quoted one.
void NoteMissingPlugin(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtWarningMsg || context.category == nullptr ||
      std::strcmp(context.category, "qt.qpa.plugin") != 0 ||
      !message.startsWith(QLatin1String("Could not find the Qt platform plugin"))) {
    return;
  }
  const qsizetype open = message.indexOf(QLatin1Char('"'));
  const qsizetype close = open < 0 ? -1 : message.indexOf(QLatin1Char('"'), open + 1);
  if (close > open) {
    missingPlugins.push_back(message.mid(open + 1, close - open - 1).toStdString());
  }
}

// What the window program prints on stderr when Qt could start no platform and found the
// plugins of some not installed.
std::string NoPlatformPluginMessage(const std::vector<std::string>& names) {
  std::string quoted;
  for (std::size_t i = 0; i < names.size(); ++i) {
    quoted += i == 0 ? "" : i + 1 == names.size() ? " and " : ", ";
    quoted += '"' + names[i] + '"';
  }
  return "pellmora: the Qt platform plugin" + std::string(names.size() > 1 ? "s " : " ") + quoted +
         (names.size() > 1 ? " are" : " is") +
         " not installed, so the window cannot open.\n"
         "Pellmora opens its window through the plugin \"xcb\" (X11, and XWayland) or "
         "\"wayland\" (Debian package qt6-wayland); QT_QPA_PLATFORM, when set, must name one "
         "that is installed.\n";
}

// Qt reports a platform it cannot start with a fatal message and then aborts.
void ExitOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    const std::string explained =
        missingPlugins.empty() ? kNoDisplayMessage : NoPlatformPluginMessage(missingPlugins);
    std::fputs(explained.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(kExitNoDisplay);
  }
  NoteMissingPlugin(type, context, message);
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
  QGuiApplication::setDesktopFileName(QStringLiteral(PELLMORA_APP_ID));
  missingPlugins.clear();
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
