#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages a make target needs, but only those missing, so that a second run
# costs nothing and needs no network.
#
#   scripts/install-deps.sh [--test] [--package] [--bench] [--fuzz] [--screenshot] [PACKAGE...]
#
# With no group, only what building and running the program need. Each --GROUP adds the tools
# of one make target; further arguments are extra package names.
set -euo pipefail

# Building and running: the compiler, CMake and Qt. Qt's libraries bring the X11 platform plugin
# and, through fontconfig, a font.
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
)
test_packages=(
  libgtest-dev libgmock-dev
  xvfb xauth x11-utils xdotool xclip openbox dbus-x11
  fonts-liberation fonts-dejavu-core
  clang-format
  desktop-file-utils appstream librsvg2-bin imagemagick
  dpkg-dev git lintian devscripts groff-base
)
package_packages=(dpkg-dev git)
bench_packages=(libbenchmark-dev coreutils)
fuzz_packages=(clang libclang-rt-dev)
screenshot_packages=(xvfb xauth xdotool openbox imagemagick fonts-liberation fonts-dejavu-core)

for argument in "$@"; do
  case $argument in
    --test) packages+=("${test_packages[@]}") ;;
    --package) packages+=("${package_packages[@]}") ;;
    --bench) packages+=("${bench_packages[@]}") ;;
    --fuzz) packages+=("${fuzz_packages[@]}") ;;
    --screenshot) packages+=("${screenshot_packages[@]}") ;;
    -*)
      echo "install-deps.sh: unknown group $argument" \
           "(groups: --test --package --bench --fuzz --screenshot)" >&2
      exit 2
      ;;
    *) packages+=("$argument") ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: these Debian packages are missing and neither root nor sudo is available to install them: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
