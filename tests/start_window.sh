# SPDX-License-Identifier: MIT
# Sourced by the tests that start the real program on a virtual X server (tests/xvfb.sh, which
# starts them only once the server answers).
#
# start_window PROGRAM CAPTION_PATTERN: starts PROGRAM in the background and waits up to 20 s for
# its window, mapped, with a caption that matches; sets pid (the program) and id (the window).
# Returns 1, saying why, when the program ended first or no window showed in time; the program
# is then stopped. It is started once: a program that cannot start fails here.
start_window() {
  local program=$1 pattern=$2 deadline=$((SECONDS + 20)) status
  "$program" &
  pid=$!
  id=
  while :; do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1)
    [ -n "$id" ] && return 0
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      status=$?
      echo "the program ended with status $status before its window showed" >&2
      return 1
    fi
    [ "$SECONDS" -lt "$deadline" ] || break
    sleep 0.1
  done
  echo "no window with a caption matching '$pattern' showed within 20 s" >&2
  kill "$pid" 2>/dev/null || true
  return 1
}
