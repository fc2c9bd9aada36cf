#!/usr/bin/env bash
# A virtual screen on a display number the X server picks itself (-displayfd), so two scripts,
# or a server still shutting down on a number, can never hand one screen to two programs.
# start_xvfb GEOMETRY LOG sets xvfb_pid and xvfb_display once the server takes connections
# (up to 30 s), or returns 1 with the server stopped.
start_xvfb() {
  local number
  number=$(mktemp /tmp/quillmart-xvfb.XXXXXX)
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$number" >"$2" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 300); do
    [ -s "$number" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
  done
  xvfb_display=":$(head -1 "$number" | tr -dc 0-9)"
  rm -f "$number"
  if [ "$xvfb_display" = ":" ] || ! DISPLAY=$xvfb_display xdpyinfo >/dev/null 2>&1; then
    kill "$xvfb_pid" 2>/dev/null || true
    return 1
  fi
}
