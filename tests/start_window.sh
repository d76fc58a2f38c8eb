# SPDX-License-Identifier: MIT
# Sourced by the tests that start the real program on a virtual X server.
#
# start_window PROGRAM CAPTION_PATTERN: starts PROGRAM in the background and waits up to 10 s for
# a window whose caption matches; sets pid (the program) and id (the window). Returns 1 when no
# window showed, with the program stopped.
start_window() {
  local program=$1 pattern=$2 tries=1 i
  "$program" & pid=$!
  id=
  for i in $(seq 1 100); do
    id=$(xdotool search --name "$pattern" 2>/dev/null | head -n1) && [ -n "$id" ] && return 0
    if ! kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 2 ]; then
      # On a loaded machine a fresh server has been seen to refuse the very first connection
      # now and then; a program that cannot start at all fails the second time too.
      echo "the program ended before its window showed; starting it once more" >&2
      "$program" & pid=$!
      tries=2
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  return 1
}
