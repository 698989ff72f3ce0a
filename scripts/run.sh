#!/usr/bin/env bash
# Installs what is missing, builds and starts the calculator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" build run
"$root/scripts/build.sh" "$root/build" -DPELLMORA_TESTS=OFF
exec "$root/build/window/pellmora"
