#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on a virtual X server of its own and passes its exit status on:
#   xvfb.sh COMMAND [ARGUMENTS...]
# The command starts once the server has answered a client. A server that has not answered
# within OSTRANE_XVFB_WAIT seconds (10) is stopped and another one started, three at most; then
# this fails, saying so, without running the command. The command itself runs once, whatever
# its outcome.
#
# The display number is looked for from a random one, not always from the lowest: a server the
# test before stopped can still be shutting down on the number it had, and a new server there can
# lose its socket to the old one's clean-up.
set -uo pipefail
wait_seconds=${OSTRANE_XVFB_WAIT:-10}
scratch=$(mktemp -d)
server=
stop_server() {
  [ -n "$server" ] || return 0
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  server=
}
trap 'stop_server; rm -rf "$scratch"' EXIT

# start_server: a server that has answered a client, DISPLAY and XAUTHORITY set for it; fails
# when it does not answer in time.
start_server() {
  local n=$((100 + RANDOM % 800)) i deadline
  for ((i = 0; i < 800; i++)); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
    n=$((100 + (n - 99) % 800))
  done
  export DISPLAY=":$n" XAUTHORITY="$scratch/auth"
  : >"$XAUTHORITY"
  xauth -q add "$DISPLAY" . "$(mcookie)" || return 1
  # The server, and below the command, end with this script, even when it is killed (by a
  # test's time limit). -noreset: by default the server resets whenever its last client leaves,
  # and a client that connects meanwhile (the program, while xdotool comes and goes) is refused.
  setpriv --pdeathsig KILL Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp -noreset \
    -auth "$XAUTHORITY" >"$scratch/log" 2>&1 &
  server=$!
  deadline=$((SECONDS + wait_seconds))
  until timeout 5 xdpyinfo >/dev/null 2>&1; do
    # A server that ended found the display taken after all, or could not start.
    kill -0 "$server" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

for try in 1 2 3; do
  start_server && break
  echo "xvfb.sh: the X server at $DISPLAY did not answer within ${wait_seconds} s" \
       "(try $try of 3): $(tail -n 3 "$scratch/log" | tr '\n' ' ')" >&2
  stop_server
done
if [ -z "$server" ]; then
  echo "xvfb.sh: FAIL no X server answered in 3 tries; '$*' did not run" >&2
  exit 1
fi
setpriv --pdeathsig KILL "$@"
status=$?
stop_server
exit "$status"
