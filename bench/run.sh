#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `make bench`: the real window end to end, then the codec benchmarks (with GNU base64 timed on
# the same bytes just before them). BENCH_ARGS go to Google Benchmark (e.g.
# BENCH_ARGS=--benchmark_filter=Encode); E2E_RUNS and E2E_ROUNDS set the runs of each
# end-to-end case in each of its rounds, and the rounds. BENCH_LARGE_BLOCKS=0 runs the same
# programs with the standard operator new instead of the program's large blocks.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
case ${BENCH_LARGE_BLOCKS:-1} in
  1) variant= ; echo "operator new: the program's large blocks (BENCH_LARGE_BLOCKS=0 for the standard one)" ;;
  0) variant=_malloc ; echo "operator new: the standard one, without the program's large blocks" ;;
  *) echo "BENCH_LARGE_BLOCKS is 1 (the default) or 0, not '$BENCH_LARGE_BLOCKS'" >&2; exit 2 ;;
esac
echo

# The window first: the codec benchmarks churn through gigabytes, and the memory they hand back
# is slower to get again for a while on a virtual machine.
"$build/bench/ostrane_e2e_timer$variant" "${E2E_RUNS:-3}" --rounds "${E2E_ROUNDS:-3}"
echo
"$build/bench/ostrane_codec_bench$variant" --write-data "$data"
bash "$here/gnu_base64.sh" "$data" 7 >"$data/gnu.txt"
echo "GNU base64, whole process, median of 7 (seconds):"
sed 's/^/  /' "$data/gnu.txt"
# shellcheck disable=SC2086
"$build/bench/ostrane_codec_bench$variant" --gnu-times "$data/gnu.txt" ${BENCH_ARGS:-}
echo
"$build/bench/ostrane_charset_bench$variant"
echo
# A large paste from another X client, on a virtual X server of its own.
if command -v Xvfb >/dev/null; then
  bash "$here/../tests/xvfb.sh" "$build/bench/ostrane_paste_bench$variant"
else
  echo "paste benchmark skipped: Xvfb is not on this machine"
fi
