#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `cmake --install` into a scratch prefix puts the program, its desktop entry, its icons and its
# AppStream metadata in place, and nothing else.
set -euo pipefail
build=$1
here=$(dirname "$0")
source "$here/layout.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

prefix=/opt/ostrane-test
DESTDIR=$scratch cmake --install "$build" --prefix "$prefix" >/dev/null
check_layout "$scratch" "$prefix"
[ "$failed" -eq 0 ] && echo "installed layout is complete"
exit "$failed"
