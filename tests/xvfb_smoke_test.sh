#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the built program on a real X server and finds its window by its caption:
# xvfb_smoke_test.sh PROGRAM VERSION
set -euo pipefail
program=$1
version=$2
export -n QT_QPA_PLATFORM
unset QT_QPA_PLATFORM
log=$(mktemp)
trap 'rm -f "$log"' EXIT
bash "$(dirname "$0")/xvfb.sh" bash -c '
  "$1" & pid=$!
  tries=1
  for i in $(seq 1 100); do
    if id=$(xdotool search --name "^Ostrane - v${2//./\\.} - .*15th August 2009$" 2>/dev/null | head -n1) && [ -n "$id" ]; then
      xdotool getwindowgeometry "$id"
      kill "$pid"; wait "$pid" 2>/dev/null || true
      exit 0
    fi
    if ! kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 2 ]; then
      # On a loaded machine a fresh server has been seen to refuse the very first connection
      # now and then; a program that cannot start at all fails the second time too.
      echo "the program ended before its window showed; starting it once more" >&2
      "$1" & pid=$!
      tries=2
    fi
    sleep 0.1
  done
  echo "no window with the caption appeared" >&2
  kill "$pid" 2>/dev/null || true
  exit 1
' _ "$program" "$version" >"$log" 2>&1 || { cat "$log"; exit 1; }
cat "$log"
echo "found the window by its caption"
