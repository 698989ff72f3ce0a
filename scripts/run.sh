#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Installs what is missing, builds and starts the calculator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# shellcheck source-path=SCRIPTDIR source=lib.sh
. "$root/scripts/lib.sh"
"$root/scripts/deps.sh" build run
cmake_build "$root/build" -DPELLMORA_TESTS=OFF -DPELLMORA_BENCH=OFF
exec "$root/build/window/pellmora"
