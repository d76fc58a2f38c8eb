#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a source file lacks the licence line at its top (after a #! line, if any).
set -euo pipefail
cd "$1"
missing=0
checked=0
while IFS= read -r file; do
  checked=$((checked + 1))
  head -n 2 "$file" | grep -q 'SPDX-License-Identifier: MIT' && continue
  echo "no licence line: $file"
  missing=1
done < <(git ls-files -- '*.cpp' '*.h' '*.h.in' '*.cpp.in' '*.sh' '*.cmake' '*.rc' '*.nsi' \
  '*CMakeLists.txt' Makefile .ci/run packaging/ostrane.1)
[ "$checked" -gt 0 ] || { echo "no sources found under $1"; exit 1; }
[ "$missing" -eq 0 ] && echo "$checked source files carry the licence line"
exit "$missing"
