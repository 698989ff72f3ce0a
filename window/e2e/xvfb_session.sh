# shellcheck shell=bash
# Sourced by the end-to-end test and the screenshot script: the packages they need and a
# private Xvfb display. Needs bash; sets DISPLAY and removes everything it made on exit.

# ensure_commands COMMAND:PACKAGE... installs the packages of the commands that are missing,
# through sudo when not root. Fails when they cannot be installed.
ensure_commands() {
  local missing=() item
  for item in "$@"; do
    command -v "${item%%:*}" >/dev/null 2>&1 || missing+=("${item#*:}")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  install_packages "${missing[@]}"
}

install_packages() {
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null || return 1
    sudo=(sudo -n)
  fi
  command -v apt-get >/dev/null 2>&1 || return 1
  echo "Installing: $*" >&2
  local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y
             -o DPkg::Lock::Timeout=300)
  "${apt[@]}" install --no-install-recommends "$@" >&2 ||
    { "${apt[@]}" update >&2 && "${apt[@]}" install --no-install-recommends "$@" >&2; }
}

session_dir=$(mktemp -d)
xvfb_pid=
end_session() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$session_dir"
}
trap end_session EXIT

# Starts Xvfb on the first free display number and points DISPLAY at it.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset \
    3>"$session_dir/display" 2>"$session_dir/xvfb.log" &
  xvfb_pid=$!
  local _
  for _ in $(seq 100); do
    if [ -s "$session_dir/display" ]; then
      DISPLAY=":$(head -n1 "$session_dir/display")"
      export DISPLAY
      return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "Xvfb did not start:" >&2
  cat "$session_dir/xvfb.log" >&2
  return 1
}

# wait_for SECONDS COMMAND...: runs the command every 0.05 s until it succeeds.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}

# The program as a user starts it: on the X display, in a locale with a full stop.
start_pellmora() {
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE LC_ALL=C.UTF-8 "$1" \
    2>>"$session_dir/pellmora.log" &
  app_pid=$!
}

# Sets window to the id of the visible Form1 window of the program.
find_form1() {
  window=$(xdotool search --onlyvisible --pid "$app_pid" --name '^Form1$' 2>/dev/null | head -n1)
  [ -n "$window" ]
}
