// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/number_format.hpp"

#include <span>
#include <string>

namespace Pellmora {

// The errno value whose text says what a Windows error code says, so that both builds give
// a failure the same words ("Broken pipe", "Bad file descriptor").
int ErrnoFromWindowsError(unsigned long code);

// pellmora-calc on the standard handles, with the arguments after the program name. A
// console on stdin is read as the UTF-16 that was typed; anything else as UTF-8 bytes, a
// Ctrl+Z as their last byte left out.
int RunConsoleOnStandardHandles(std::span<const std::string> args, const NumberFormat& format);

}  // namespace Pellmora
