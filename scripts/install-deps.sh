#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages a make target needs, but only those missing, so that a second run
# costs nothing and needs no network. Before apt-get runs it says which packages it installs and
# which make target needs them.
#
#   scripts/install-deps.sh [--test] [--package] [--bench] [--fuzz] [--screenshot] [--format]
#                           [--windows] [--windows-test] [--fresh] [PACKAGE...]
#
# With no group, what building and running the program need; --test, --package, --bench, --fuzz
# and --screenshot add the tools of their make target to that. --format, --windows,
# --windows-test and --fresh stand alone: they need neither Qt nor the Linux program. Further
# arguments are extra package names.
set -euo pipefail

declare -A packages purpose
# Building and running: the compiler, CMake and Qt. Qt's libraries bring the X11 platform plugin
# and, through fontconfig, a font.
packages[build]="build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev"
purpose[build]="building and running the program (make build, make run)"
# Python reads GoogleTest's reports of the programs that run once on a virtual X server.
packages[test]="libgtest-dev libgmock-dev
  xvfb xauth x11-utils xdotool xclip openbox dbus-x11 at-spi2-core python3
  fonts-liberation fonts-dejavu-core
  clang-format
  desktop-file-utils appstream librsvg2-bin imagemagick
  dpkg-dev git lintian devscripts groff-base"
purpose[test]="the tests (make test)"
packages[package]="dpkg-dev git"
purpose[package]="the Debian package and the source tarball (make package)"
packages[bench]="libbenchmark-dev coreutils"
purpose[bench]="the benchmarks (make bench)"
packages[fuzz]="clang libclang-rt-dev"
purpose[fuzz]="fuzzing (make fuzz)"
packages[screenshot]="xvfb xauth x11-utils xdotool openbox imagemagick fonts-liberation
  fonts-dejavu-core"
purpose[screenshot]="the screenshot (make screenshot)"
packages[format]="clang-format"
purpose[format]="formatting the sources (make format)"
# The Windows program cross-built with MinGW-w64, and its installer.
packages[windows]="build-essential cmake ninja-build
  g++-mingw-w64-x86-64-posix mingw-w64-tools nsis"
purpose[windows]="the Windows program and its installer (make windows, make test-windows)"
# Its tests: GoogleTest's sources built with the cross compiler, Wine, and a virtual X server
# driven by other X clients; Python reads GoogleTest's reports.
packages[windows-test]="googletest wine wine64 xvfb xauth x11-utils xdotool xclip python3"
purpose[windows-test]="the Windows tests under Wine (make test-windows)"
# The fresh-machine check: a minimal Debian root made with mmdebstrap, and on this machine the
# virtual X server the program's window opens on and the tools that find and close it.
packages[fresh]="mmdebstrap git xvfb xauth x11-utils xdotool"
purpose[fresh]="the fresh-machine check (make fresh-check)"
purpose[named]="the packages named on the command line"

groups=()
linux=1
for argument in "$@"; do
  case $argument in
    --test | --package | --bench | --fuzz | --screenshot) groups+=("${argument#--}") ;;
    --format) groups+=(format) linux=0 ;;
    --windows) groups+=(windows) linux=0 ;;
    --windows-test) groups+=(windows windows-test) linux=0 ;;
    --fresh) groups+=(fresh) linux=0 ;;
    -*)
      echo "install-deps.sh: unknown group $argument (groups: --test --package --bench" \
           "--fuzz --screenshot --format --windows --windows-test --fresh)" >&2
      exit 2
      ;;
    *) packages[named]+=" $argument" ;;
  esac
done
[ "$linux" -eq 0 ] || groups=(build "${groups[@]}")
[ -z "${packages[named]:-}" ] || groups+=(named)

# Each missing package once, under the first group that needs it.
declare -A seen
missing=()
report=()
for group in "${groups[@]}"; do
  wanted=()
  for p in ${packages[$group]}; do
    [ -z "${seen[$p]:-}" ] || continue
    seen[$p]=1
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || wanted+=("$p")
  done
  [ "${#wanted[@]}" -eq 0 ] && continue
  missing+=("${wanted[@]}")
  report+=("  for ${purpose[$group]}: ${wanted[*]}")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "error: these Debian packages are missing, and neither root nor sudo is here to install" \
       "them:" >&2
  printf '%s\n' "${report[@]}" >&2
  echo "install them with: apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing ${#missing[@]} missing Debian packages with apt-get${as_root:+ (through sudo)}:"
printf '%s\n' "${report[@]}"
# Through env: sudo leaves the caller's environment behind, and debconf would ask its questions.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}"
