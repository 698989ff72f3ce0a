// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

#include "design/form1_design.hpp"

#include <string_view>

namespace Pellmora {

// Each control's id is this plus its row of the design table; the window sets them and the
// test probes find the controls by them.
inline constexpr int kFirstControlId = 100;

constexpr int ControlId(std::string_view name) {
  return kFirstControlId + static_cast<int>(Design::Row(name));
}

}  // namespace Pellmora
