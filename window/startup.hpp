// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>

class QApplication;

namespace Pellmora {

// Exit code of the window program when it cannot reach a display, or has no platform plugin.
inline constexpr int kExitNoDisplay = 1;

// What the window program prints on stderr when it cannot reach a display.
inline constexpr const char* kNoDisplayMessage =
    "pellmora: no display is reachable, so the window cannot open.\n"
    "Pellmora needs a graphical X11 or Wayland session: DISPLAY or WAYLAND_DISPLAY must name a "
    "running display server.\n";

// True when the environment names a display, or a Qt platform chosen by the user.
bool DisplayNamed();

// Builds the QApplication, named by its desktop file. When Qt cannot start a platform, prints
// a message that names the platform plugins Qt found not installed, if any, kNoDisplayMessage
// otherwise, and ends the process with kExitNoDisplay instead of aborting.
std::unique_ptr<QApplication> StartApplication(int& argc, char** argv);

// Lets the design family "MS UI Gothic" resolve to an installed Japanese Gothic font, so
// the Japanese status texts never fall back to boxes. Call before the window is built.
void InstallFontSubstitutions();

}  // namespace Pellmora
