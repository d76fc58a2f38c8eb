#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fails when a C++ source is not formatted as .clang-format says; `make format` fixes it.
#   format_check.sh SOURCE
set -euo pipefail
command -v clang-format >/dev/null || { echo "clang-format is not installed"; exit 1; }
mapfile -t files < <(bash "$(dirname "$0")/../scripts/source-files.sh" "$1" cxx)
[ "${#files[@]}" -gt 0 ] || { echo "no sources found under $1"; exit 1; }
cd "$1"
clang-format --dry-run --Werror "${files[@]}"
echo "${#files[@]} files formatted as .clang-format says"
