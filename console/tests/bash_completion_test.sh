#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Pellmora developers
# SPDX-License-Identifier: MIT
# Sources pellmora-calc's bash completion and completes command lines with it, as bash
# would at a Tab: --di to --digits, the digits' values, every option --help lists, and
# nothing after the operands have begun.
#   bash_completion_test.sh COMPLETION_FILE PELLMORA_CALC
set -euo pipefail
completion="$1"
calc="$2"

# shellcheck source=/dev/null
. "$completion"
failures=0

# The words of the line (the last is the one being completed) and the expected replies.
expect() {
  local expected="$1"
  shift
  COMP_WORDS=(pellmora-calc "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _pellmora_calc
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$expected" ]; then
    echo "FAIL: completing '${COMP_WORDS[*]}': got '$got', expected '$expected'" >&2
    failures=$((failures + 1))
  fi
}

[ "$(complete -p pellmora-calc)" = "complete -F _pellmora_calc pellmora-calc" ] || {
  echo "FAIL: the completion is not registered for pellmora-calc" >&2
  exit 1
}
expect --digits --di
expect --log --lo
expect --point --log --p
expect "1 10 11 12 13 14 15 16 17" --digits 1
expect "1 10 11 12 13 14 15 16 17" --digits = 1
expect "1 10 11 12 13 14 15 16 17" --dig 1
expect --point --dig 6 --po
expect "" 0.5 --di
expect "" -- --di
expect "" -0.5 --di
expect -h --log --digits 5 -h
expect --help --log --digits = 5 --he
expect --quantile --q
expect --interval --int
# A level is any number: nothing is offered for it, and it is no operand.
expect "" --interval 0
expect "" --interval = 0
expect "" --int =
expect --log --interval 0.95 --l
expect --log --interval = 0.95 --lo
expect --point --quantile --interval=0.9 --p
expect "" --interval 0.95 10 --l

# Every long option that --help names is offered for "--".
COMP_WORDS=(pellmora-calc --)
COMP_CWORD=1
_pellmora_calc
offered=" ${COMPREPLY[*]} "
for option in $("$calc" --help | grep -o -- '--[a-z][a-z]*' | sort -u); do
  case "$offered" in
  *" $option "*) ;;
  *)
    echo "FAIL: --help names $option, which the completion does not offer" >&2
    failures=$((failures + 1))
    ;;
  esac
done
[ "$failures" -eq 0 ] || exit 1
echo "completion checks passed"
