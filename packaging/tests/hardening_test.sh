#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program as installed (stripped, as in the package) and the further programs named, checked
# by Debian's hardening-check: position-independent, stack protector, fortified functions, full
# RELRO with immediate binding, and control-flow protection where the system can have it.
#   hardening_test.sh BUILD CXX [PROGRAM...]
set -euo pipefail
build=$1 cxx=$2
shift 2
[ -z "${OSTRANE_UNHARDENED:-}" ] || { echo "SKIP $OSTRANE_UNHARDENED"; exit 77; }
command -v hardening-check >/dev/null ||
  { echo "SKIP hardening-check (from devscripts) is not installed (make test installs it)"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

DESTDIR=$scratch cmake --install "$build" --prefix /usr --strip >/dev/null
programs=("$scratch/usr/bin/ostrane" "$@")

# Control-flow protection marks a program only when every object in it has the mark, the C
# library's start files too; Debian 12's have none. Ask for it where a trivial program gets it.
options=()
echo 'int main() { return 0; }' >"$scratch/probe.cpp"
"$cxx" -fcf-protection -o "$scratch/probe" "$scratch/probe.cpp" 2>/dev/null || true
if ! readelf -n "$scratch/probe" 2>/dev/null | grep -q 'x86 feature: IBT, SHSTK'; then
  echo "control-flow protection not checked: this system's start files do not carry its mark"
  options+=(--nocfprotection)
fi

hardening-check "${options[@]}" "${programs[@]}"
echo "hardened: ${programs[*]##*/}"
