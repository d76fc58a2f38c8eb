#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a source file lacks the licence line at its top (after a #! line, if any).
#   licence_check.sh SOURCE
set -euo pipefail
mapfile -t files < <(bash "$(dirname "$0")/../scripts/source-files.sh" "$1" licensed)
[ "${#files[@]}" -gt 0 ] || { echo "no sources found under $1"; exit 1; }
cd "$1"
# The first two lines of every file, each file after a "==> NAME <==" line.
missing=$(head -v -n 2 -- "${files[@]}" | awk '
  /^==> .* <==$/ { if (name != "" && !found) print name; name = substr($0, 5, length($0) - 8)
                   found = 0; next }
  /SPDX-License-Identifier: MIT/ { found = 1 }
  END { if (name != "" && !found) print name }')
if [ -n "$missing" ]; then
  sed 's/^/no licence line: /' <<<"$missing"
  exit 1
fi
echo "${#files[@]} source files carry the licence line"
