#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `make run` installs no test or packaging tools: the sources must configure without GoogleTest,
# Google Benchmark, Git and Qt's test library, leave the tests out, and still build the program.
# moc runs only for the targets that use Qt.
#   lean_configure_test.sh SOURCE
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

if ! cmake -S "$source_dir" -B "$scratch" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_Git=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
    >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log"
  echo "FAIL the sources do not configure without the test tools"
  exit 1
fi
failed=0
grep -qx 'BUILD_TESTING:BOOL=OFF' "$scratch/CMakeCache.txt" ||
  { echo "FAIL the tests are on without GoogleTest"; failed=1; }
targets=$(ninja -C "$scratch" -t targets all | cut -d: -f1)
grep -qx 'src/qt/ostrane' <<<"$targets" || { echo "FAIL the program is not among the targets"; failed=1; }
if grep -qx 'tests/codec_test' <<<"$targets"; then echo "FAIL a test program is built"; failed=1; fi
# The standard C++ layers get no moc step; the Qt front end does.
for layer in ostrane_text ostrane_codec; do
  if grep -qx "${layer}_autogen" <<<"$targets"; then echo "FAIL moc runs for $layer"; failed=1; fi
done
grep -qx 'ostrane_qt_autogen' <<<"$targets" || { echo "FAIL moc does not run for ostrane_qt"; failed=1; }
[ "$failed" -eq 0 ] &&
  echo "configures for the program alone without GoogleTest, Benchmark, Git and Qt's test library"
exit "$failed"
