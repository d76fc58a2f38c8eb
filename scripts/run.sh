#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Starts the program, or says in one line why it cannot show a window here.
set -euo pipefail
program=$1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "ostrane: no display to open the window on (DISPLAY is not set); under Xvfb run: xvfb-run -a $program" >&2
  exit 1
fi
exec "$program"
