#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the .deb with CPack, unpacks it with `dpkg -x` into a scratch root and checks its
# control fields, its layout, and that the packaged program starts and shows its window.
set -euo pipefail
build=$1
here=$(dirname "$0")
source "$here/layout.sh"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL cpack made no single .deb"; exit 1; }
deb=${debs[0]}
echo "built $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = ostrane ] || fail "Package is '$(field Package)'"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture is '$(field Architecture)'"
[ "$(basename "$deb")" = "ostrane_$(field Version)_$(field Architecture).deb" ] ||
  fail "the file name $(basename "$deb") is not Debian's package_version_arch.deb"

# Depends comes from dpkg-shlibdeps: each Qt library the program links, with a minimum version.
depends=$(field Depends)
echo "Depends: $depends"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
  grep -Eq "(^|, )${library//+/\\+}(:[a-z0-9]+)? \(>= [^)]+\)" <<<"$depends" ||
    fail "Depends does not name $library with a minimum version"
done

dpkg -x "$deb" "$scratch/root"
check_layout "$scratch/root" /usr
if readelf -S "$scratch/root/usr/bin/ostrane" | grep -q '\.debug_info'; then
  fail "the packaged program still carries debug information"
fi

# The packaged program starts on an X server and shows its window with the icon sizes that the
# window manager asks for.
export -n QT_QPA_PLATFORM
unset QT_QPA_PLATFORM
bash "$here/../../tests/xvfb.sh" bash -c '
  source "$2"
  start_window "$1" "^Ostrane - v[0-9.]+ - " ||
    { echo "FAIL the packaged program showed no window"; exit 1; }
  icons=$(xprop -len 10000000 -id "$id" _NET_WM_ICON | grep -o "Icon ([0-9]* x [0-9]*)" | tr "\n" " ")
  echo "window $id, $icons"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  for size in 32 48; do
    grep -q "Icon ($size x $size)" <<<"$icons" || { echo "FAIL no ${size}x${size} window icon"; exit 1; }
  done
' _ "$scratch/root/usr/bin/ostrane" "$here/../../tests/start_window.sh" || failed=1

[ "$failed" -eq 0 ] && echo "package fields, layout and start-up are right"
exit "$failed"
