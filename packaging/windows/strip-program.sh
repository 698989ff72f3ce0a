#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# strip-program.sh STRIP SOURCE_DIR PROGRAM OUT: the program without its debugging information.
# strip writes a new time into the PE header: SOURCE_DATE_EPOCH's, the same in every build.
set -eu
strip="$1"
source_dir="$2"
# shellcheck source-path=SCRIPTDIR source=source-date-epoch.sh
. "$(dirname "$0")/source-date-epoch.sh"
"$strip" --strip-debug -o "$4" "$3"
