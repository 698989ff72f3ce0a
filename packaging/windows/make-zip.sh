#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# make-zip.sh ZIP SOURCE_DIR FILE...: the files at the top of a new ZIP, the same bytes from
# the same files wherever and whenever it is built: each file dated SOURCE_DATE_EPOCH (by
# default the date of SOURCE_DIR's last commit; the files' own dates outside a git checkout),
# in UTC, with the same permissions, and no Unix attributes or folders in the archive.
set -eu
zip_file="$1"
source_dir="$2"
shift 2
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || true)}"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
names=""
for file in "$@"; do
  name="${file##*/}"
  cp -p "$file" "$stage/$name"
  chmod 0644 "$stage/$name"
  [ -n "$epoch" ] && touch -d "@$epoch" "$stage/$name"
  names="$names $name"
done
rm -f "$zip_file"
# shellcheck disable=SC2086 # the names hold no blanks: they are the shipped files'.
(cd "$stage" && TZ=UTC0 zip -q -X -D "$stage/out.zip" $names)
mv "$stage/out.zip" "$zip_file"
