#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# retry_once.sh COMMAND...: runs a test under Wine's windows once more where it failed, since
# on a loaded two-core machine the installer's pages now and then take a key for no page (seen
# at a different page each time, and never twice in a row). A skip (77) is not retried.
status=0
"$@" || status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 77 ]; then
  exit "$status"
fi
echo "retry_once.sh: failed with $status; once more"
exec "$@"
