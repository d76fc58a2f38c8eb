#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs every fuzz target built in BUILD for SECONDS each, one after the other, starting from its
# seed corpus. New inputs and any finding go to fuzz-out/<target>/; a finding stops the run.
set -euo pipefail
build=$1 seconds=$2
cd "$(dirname "$0")/.."
for source in fuzz/*_fuzz.cpp; do
  target=$(basename "$source" .cpp)
  out=fuzz-out/$target
  mkdir -p "$out/corpus"
  echo "== $target: ${seconds} s"
  # -timeout: a routine that is linear in its input never needs seconds for a few kilobytes.
  # -max_len: room to cross the codec's 4096-character slices a few times.
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len=16384 \
      -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "fuzz/corpus/$target" \
      >"$out/log" 2>&1; then
    tail -n 40 "$out/log"
    echo "$target: FINDING, see $out/ (full log in $out/log)" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log")
  cover=$(grep -E '^#[0-9]+.*(DONE|pulse)' "$out/log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || true)
  echo "$target: ${runs} executions in ${seconds} s, no finding (${cover})"
done
