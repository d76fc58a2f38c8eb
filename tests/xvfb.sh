#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on a virtual X server of its own: xvfb-run, but looking for a free display
# number from one of its own instead of always from 99. A server the test before stopped can
# still be shutting down on the number it had, and a new server there can lose its socket to the
# old one's clean-up: the window then cannot connect.
#   xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
first=$((100 + (($$ + RANDOM) % 800)))
# The command starts once the server answers a client, not merely once it says it is ready.
exec xvfb-run -a -n "$first" -s "-screen 0 1280x1024x24" bash -c '
  for i in $(seq 1 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  exec "$@"' xvfb.sh "$@"
