#!/usr/bin/env bash
# Installs what is missing, builds and starts the calculator.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh" build run
"$root/scripts/build.sh" "$root/build" -DPELLMORA_TESTS=OFF
if [ -x "$root/build/window/pellmora" ]; then
  exec "$root/build/window/pellmora"
fi
exec "$root/build/console/pellmora-calc" 0.5 10 5
