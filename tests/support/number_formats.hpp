// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "calculator/number_format.hpp"

namespace Pellmora::TestSupport {

// Full stop, comma, + and -.
NumberFormat English();

// Comma for the decimal separator, full stop for the group separator.
NumberFormat German();

// No real locale looks like this: multi-byte, multi-character separators and signs, one
// sign a prefix of a group separator's first byte sequence, symbols in other scripts.
NumberFormat MultiByte();

// Arabic as Qt gives it: both signs start with the same letter mark.
NumberFormat Arabic();

}  // namespace Pellmora::TestSupport
