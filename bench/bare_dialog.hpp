// SPDX-FileCopyrightText: 2026 The Pellmora developers
// SPDX-License-Identifier: MIT

#pragma once

class QDialog;

// The floors for the window, each a bare QDialog:
enum class BareKind {
  Empty,  // nothing in it: the floor of the start-up and memory budgets
  Text,   // two labels, one Latin and one Japanese, in the default font: what text alone costs
  Log,    // a button "buttonOK" that appends a fixed report to a plain text log "richTextBox1"
};

QDialog* MakeBareDialog(BareKind kind);
