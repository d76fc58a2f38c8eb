#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a cross-built Windows program under Wine in a fresh prefix of its own, beside the program,
# and passes its exit status on. CTest runs every Windows test through this script.
#   wine-run.sh program.exe [arguments...]
# OSTRANE_WINE_PREFIX=DIR: in that prefix instead, kept from one run to the next (booted once).
set -euo pipefail
program=$(realpath "$1")
shift
# OSTRANE_WINE_DISPLAY=xvfb: a program with windows, on a virtual X server of its own.
if [ "${OSTRANE_WINE_DISPLAY:-}" = xvfb ]; then
    OSTRANE_WINE_DISPLAY=keep exec bash "$(dirname "$0")/../xvfb.sh" "$0" "$program" "$@"
fi
if [ -n "${OSTRANE_WINE_PREFIX:-}" ]; then
    prefix=$OSTRANE_WINE_PREFIX
else
    prefix="$(dirname "$program")/wineprefix-$(basename "$program" .exe)"
    rm -rf "$prefix"
    # A booted prefix takes about 700 MB: the Windows tests, several at a time, would otherwise
    # leave over ten gigabytes behind them and can fill the disk before the last one runs.
    trap 'wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; rm -rf "$prefix"' EXIT
fi
mkdir -p "$prefix"
export WINEPREFIX="$prefix"
# Quiet; no offer to download Mono or Gecko (no test needs them); no menu entries or icons
# written into the real home folder.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# A console test needs no display; wineboot then creates its windows nowhere.
if [ "${OSTRANE_WINE_DISPLAY:-}" != keep ]; then unset DISPLAY; fi
[ -e "$prefix/system.reg" ] || wineboot -i >/dev/null 2>&1 || true
status=0
wine "$program" "$@" || status=$?
wineserver -w || true
exit "$status"
