// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

namespace Pellmora::TestSupport {

// The report block of a Calc with the window's defaults p = 0.5, n = 10, x = 5 in the
// English format: both tails are 638/1024 = 0.623046875, written to seven decimals.
inline constexpr const char* kDefaultBlock =
    "\np = 0.5\nn = 10\nProb(Sn <= 5) = 0.6230469\nProb(Sn >= 5) = 0.6230469\n";

}  // namespace Pellmora::TestSupport
