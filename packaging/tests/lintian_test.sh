#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb with CPack and runs Debian's package checker on it: no tag at all, not even a
# pedantic or an experimental one.
set -euo pipefail
build=$1
[ -z "${OSTRANE_UNHARDENED:-}" ] || { echo "SKIP $OSTRANE_UNHARDENED"; exit 77; }
command -v lintian >/dev/null || { echo "SKIP lintian is not installed (make test installs it)"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL cpack made no single .deb"; exit 1; }

# Tags are counted below; a non-zero status is lintian itself failing.
status=0
lintian --fail-on none --info --display-info --pedantic --display-experimental \
  --tag-display-limit 0 "${debs[0]}" >"$scratch/lintian.log" || status=$?
cat "$scratch/lintian.log"
[ "$status" -eq 0 ] || { echo "FAIL lintian could not check the package (status $status)"; exit 1; }
if grep -q -E '^[EWIPX]: ' "$scratch/lintian.log"; then
  echo "FAIL lintian reports the tags above on $(basename "${debs[0]}")"
  exit 1
fi
echo "lintian $(lintian --version | sed 's/^Lintian v//'): $(basename "${debs[0]}") is clean"
