#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The real program as a screen reader finds it through the accessibility bus (AT-SPI), on a
# virtual X server with a session bus of its own: with the focus in the text box, the one object
# focused is the text box itself, a text named "Text to encode or decode" (no unnamed filler
# beside it, which a screen reader might announce instead).
#   accessibility_test.sh PROGRAM ATSPI_FOCUS   (run under tests/xvfb.sh)
# Exits 77 (skipped) where the machine has no session bus or no accessibility bus launcher.
set -uo pipefail
unset QT_QPA_PLATFORM
program=$1
client=$2
here=$(dirname "$(realpath "$0")")
if ! command -v dbus-run-session >/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
  echo "SKIPPED: needs dbus-run-session and the AT-SPI bus launcher (packages dbus, at-spi2-core)"
  exit 77
fi
# The program is told that a screen reader listens, as a desktop with one running tells it.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 exec dbus-run-session -- bash -c '
  source "$3"
  start_window "$1" "^Ostrane - " || exit 1
  # The X focus to the window, and a click in the text box, as a user gives it the focus.
  xdotool windowfocus --sync "$id" mousemove --window "$id" 300 100 click 1
  focused=$("$2" Ostrane 2>"${TMPDIR:-/tmp}/atspi-tree.$$")
  status=$?
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  tree=$(cat "${TMPDIR:-/tmp}/atspi-tree.$$")
  rm -f "${TMPDIR:-/tmp}/atspi-tree.$$"
  expected=$(printf "text\tText to encode or decode")
  if [ "$status" -ne 0 ] || [ "$focused" != "$expected" ]; then
    echo "FAIL: focused objects (status $status):"
    echo "$focused"
    echo "expected only:"
    echo "$expected"
    echo "the tree:"
    echo "$tree"
    exit 1
  fi
  echo "the text box alone has the focus: $focused"
' _ "$program" "$client" "$here/start_window.sh"
