# shellcheck shell=sh
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Sourced by the scripts that make the shipped files. Exports SOURCE_DATE_EPOCH, the date the
# files carry: as given, else the date of the last commit of the folder $source_dir; outside a
# git checkout it stays unset, and the files carry the time they were made.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  # shellcheck disable=SC2154 # source_dir: set by the script that sources this one
  SOURCE_DATE_EPOCH="$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || true)"
fi
if [ -n "$SOURCE_DATE_EPOCH" ]; then
  export SOURCE_DATE_EPOCH
else
  unset SOURCE_DATE_EPOCH
fi
