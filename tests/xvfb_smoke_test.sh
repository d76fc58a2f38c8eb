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
here=$(dirname "$0")
bash "$here/xvfb.sh" bash -c '
  source "$3"
  start_window "$1" "^Ostrane - v${2//./\\.} - .*15th August 2009$" ||
    { echo "no window with the caption appeared" >&2; exit 1; }
  xdotool getwindowgeometry "$id"
  kill "$pid"; wait "$pid" 2>/dev/null || true
' _ "$program" "$version" "$here/start_window.sh" >"$log" 2>&1 || { cat "$log"; exit 1; }
cat "$log"
echo "found the window by its caption"
