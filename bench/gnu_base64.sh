#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times GNU base64 as a whole process on the bytes ostrane_codec_bench --write-data wrote:
# `base64 -w0` on encode-N.bin and latin1-N.bin, `base64 -d -i` on decode-N.bin. Prints
# "encode N seconds" (and latin1, decode) lines, each the median of RUNS runs.
set -euo pipefail
dir=$1
runs=${2:-7}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

time_one() {  # file, base64 options...
  local file=$1 start stop
  shift
  start=$EPOCHREALTIME
  base64 "$@" <"$file" >/dev/null
  stop=$EPOCHREALTIME
  awk -v a="$start" -v b="$stop" 'BEGIN { printf "%.6f\n", b - a }'
}

for file in "$dir"/encode-*.bin "$dir"/latin1-*.bin "$dir"/decode-*.bin; do
  name=$(basename "$file" .bin)
  kind=${name%-*}
  mb=${name##*-}
  if [ "$kind" = decode ]; then options=(-d -i); else options=(-w0); fi
  base64 "${options[@]}" <"$file" >/dev/null  # warms the page cache
  for _ in $(seq "$runs"); do time_one "$file" "${options[@]}"; done | median | sed "s/^/$kind $mb /"
done
