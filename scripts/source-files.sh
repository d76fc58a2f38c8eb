#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Lists the project's source files, one a line, relative to SOURCE and sorted. The list comes
# from the tree itself, not from git, so that it is the same in the source tarball; build
# folders (any folder with a CMakeCache.txt) and .git are left out.
#   source-files.sh SOURCE cxx       the C++ sources and headers clang-format formats
#   source-files.sh SOURCE licensed  the files that start with the licence line
set -euo pipefail
cd "$1"
case $2 in
  cxx)
    match=(\( -path './src/*' -o -path './tests/*' -o -path './bench/*' -o -path './fuzz/*' \)
           \( -name '*.cpp' -o -name '*.h' \))
    ;;
  licensed)
    match=(\( -name '*.cpp' -o -name '*.h' -o -name '*.cpp.in' -o -name '*.h.in' -o -name '*.sh'
           -o -name '*.cmake' -o -name '*.rc' -o -name '*.nsi' -o -name CMakeLists.txt
           -o -path ./Makefile -o -path ./.ci/run -o -path ./packaging/ostrane.1 \))
    ;;
  *)
    echo "source-files.sh: unknown list '$2' (cxx or licensed)" >&2
    exit 2
    ;;
esac
find . \( -name .git -o -type d -exec test -e '{}/CMakeCache.txt' \; \) -prune \
  -o -type f "${match[@]}" -printf '%P\n' | LC_ALL=C sort
