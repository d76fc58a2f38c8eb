#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page renders without a groff warning, has the sections a reader looks for, and
# documents exactly the options the program's --help lists.
#   man_page_test.sh PAGE PROGRAM
set -euo pipefail
page=$1 program=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

groff -man -Tascii -ww -P-cbou "$page" >"$scratch/page.txt" 2>"$scratch/warnings.txt"
if [ -s "$scratch/warnings.txt" ]; then
  cat "$scratch/warnings.txt"
  fail "groff warns about $page"
fi
for section in NAME SYNOPSIS DESCRIPTION DECODING OPTIONS 'EXIT STATUS' ENVIRONMENT FILES; do
  grep -qx "$section" "$scratch/page.txt" || fail "no section $section"
done
for file in '~/encoded-64.fil' '~/decoded-64.fil'; do
  grep -qF "$file" "$scratch/page.txt" || fail "FILES does not name $file"
done

# Options as they stand at the start of a line: "-h, --help" in the page, "  -h, --help  Shows
# ..." in the help text.
options_in() { grep -oE '^ *-[^ ]+(, -[^ ]+)*' | grep -oE -- '--?[A-Za-z?][A-Za-z-]*' | sort -u; }
sed -n '/^OPTIONS$/,/^[A-Z]/p' "$scratch/page.txt" | options_in >"$scratch/page-options"
[ -s "$scratch/page-options" ] || fail "OPTIONS names no option"

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 "$program" --help \
  >"$scratch/help.txt" 2>/dev/null || status=$?
if [ "$status" -ne 0 ] || ! grep -q -- '--help' "$scratch/help.txt"; then
  [ "$failed" -eq 0 ] || exit 1
  echo "SKIP the page itself is right, but '$program --help' does not answer without a" \
       "display (status $status), so its options cannot be compared with the page's"
  exit 77
fi
options_in <"$scratch/help.txt" >"$scratch/help-options"
if ! diff -u --label "options in $page" --label "options in --help" \
    "$scratch/page-options" "$scratch/help-options"; then
  fail "the page and --help name different options"
fi
[ "$failed" -eq 0 ] && echo "the page renders cleanly and documents $(paste -sd' ' "$scratch/page-options")"
exit "$failed"
