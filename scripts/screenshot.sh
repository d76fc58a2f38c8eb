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

xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
  set -euo pipefail
  # A window manager, for the title bar with the caption and the icon.
  openbox --sm-disable >/dev/null 2>&1 & wm=$!
  sleep 0.5
  "$1" 2>/dev/null & pid=$!
  trap "kill $pid $wm 2>/dev/null || true" EXIT
  id=
  for i in $(seq 1 100); do
    id=$(xdotool search --onlyvisible --name "^Ostrane - v[0-9.]+ - " 2>/dev/null | head -n1) || true
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "the window did not appear" >&2; exit 1; }
  xdotool windowfocus --sync "$id"
  sleep 0.3
  xdotool type --delay 15 "Hello from Ostrane: text in, Base64 out, and back again."
  xdotool key Return
  xdotool type --delay 15 "Mail attachments pasted with their MIME headers decode as they are."
  xdotool key alt+e
  sleep 0.5
  import -frame -window "$id" "$2"
' _ "$program" "$capture"

# Strip metadata so that an unchanged window gives an unchanged file.
convert "$capture" -strip "$output"
echo "wrote $output ($(identify -format '%wx%h' "$output"))"
