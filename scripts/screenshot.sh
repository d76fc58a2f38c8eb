#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the program on a virtual X server, types a little text, encodes it, and saves a picture
# of the window: scripts/screenshot.sh PROGRAM OUTPUT.png [SCALE], SCALE as in QT_SCALE_FACTOR.
set -euo pipefail
program=$1
output=$2
scale=${3:-1}
unset QT_QPA_PLATFORM
export QT_SCALE_FACTOR=$scale
mkdir -p "$(dirname "$output")"
capture=$(mktemp --suffix=.png)
trap 'rm -f "$capture"' EXIT

xvfb-run -a -s "-screen 0 1600x1000x24 -noreset" bash -c '
  set -euo pipefail
  # A window manager, for the title bar with the caption and the icon.
  openbox --sm-disable >/dev/null 2>&1 & wm=$!
  # Until it manages the screen (it names its check window on the root window), 10 s at most.
  deadline=$((SECONDS + 10))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "the window manager did not start" >&2; exit 1; }
    sleep 0.1
  done
  "$1" 2>/dev/null & pid=$!
  trap "kill $pid $wm 2>/dev/null || true" EXIT
  id=
  deadline=$((SECONDS + 20))
  until id=$(xdotool search --onlyvisible --name "^Ostrane - v[0-9.]+ - " 2>/dev/null | head -n1) &&
        [ -n "$id" ]; do
    [ "$SECONDS" -lt "$deadline" ] || { echo "the window did not appear" >&2; exit 1; }
    sleep 0.1
  done
  xdotool windowfocus --sync "$id"
  xdotool type --delay 15 "Hello from Ostrane: text in, Base64 out, and back again."
  xdotool key Return
  xdotool type --delay 15 "Mail attachments pasted with their MIME headers decode as they are."
  xdotool key alt+e
  # Not a test: time for the result to be painted is enough here.
  sleep 0.5
  import -frame -window "$id" "$2"
' _ "$program" "$capture"

# Strip metadata so that an unchanged window gives an unchanged file.
convert "$capture" -strip "$output"
echo "wrote $output ($(identify -format '%wx%h' "$output"))"
