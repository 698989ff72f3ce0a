#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# make-zip.sh ZIP SOURCE_DIR FILE...: the files at the top of a new ZIP, the same bytes from
# the same files wherever and whenever it is built: each file dated SOURCE_DATE_EPOCH
# (source-date-epoch.sh), in UTC, with the same permissions, and no Unix attributes or folders
# in the archive.
set -eu
zip_file="$1"
source_dir="$2"
shift 2
# shellcheck source-path=SCRIPTDIR source=source-date-epoch.sh
. "$(dirname "$0")/source-date-epoch.sh"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
names=""
for file in "$@"; do
  name="${file##*/}"
  cp -p "$file" "$stage/$name"
  chmod 0644 "$stage/$name"
  [ -n "${SOURCE_DATE_EPOCH:-}" ] && touch -d "@$SOURCE_DATE_EPOCH" "$stage/$name"
  names="$names $name"
done
rm -f "$zip_file"
# shellcheck disable=SC2086 # the names hold no blanks: they are the shipped files'.
(cd "$stage" && TZ=UTC0 zip -q -X -D "$stage/out.zip" $names)
mv "$stage/out.zip" "$zip_file"
