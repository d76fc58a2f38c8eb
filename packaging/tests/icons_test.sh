#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The committed PNG and ICO icons are renderings of the SVG at their sizes: fails when the SVG
# was edited and render-icons.sh was not run, or a PNG is missing or of the wrong size.
set -euo pipefail
packaging=$1
shift
sizes=("$@")
icons=$packaging/icons
svg=$icons/org.ostrane.Ostrane.svg
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# Pixels differing by more than 10 % in any channel; renderer versions differ in anti-aliasing,
# a changed drawing moves whole shapes.
differing() {
  compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 >/dev/null | sed 's/ .*//' || true
}

check() {  # check NAME PICTURE SIZE: PICTURE is SIZE x SIZE and looks like the SVG at SIZE
  local name=$1 picture=$2 size=$3
  local geometry
  geometry=$(identify -format '%wx%h' "$picture")
  if [ "$geometry" != "${size}x${size}" ]; then
    echo "FAIL $name is $geometry, not ${size}x${size}"
    failed=1
    return
  fi
  rsvg-convert -w "$size" -h "$size" "$svg" -o "$scratch/svg-$size.png"
  local diff allowed=$((size * size / 1000))
  diff=$(differing "$scratch/svg-$size.png" "$picture")
  if ! [[ $diff =~ ^[0-9]+$ ]] || [ "$diff" -gt "$allowed" ]; then
    echo "FAIL $name differs from the SVG rendered at ${size}x${size} in $diff pixels" \
         "(at most $allowed allowed); run packaging/render-icons.sh"
    failed=1
    return
  fi
  echo "ok   $name ${size}x${size}, $diff pixels off"
}

for size in "${sizes[@]}"; do
  check "org.ostrane.Ostrane-$size.png" "$icons/org.ostrane.Ostrane-$size.png" "$size"
done

# The Windows icon: one image per size Explorer and the taskbar use, each the SVG's picture.
ico=$packaging/windows/ostrane.ico
frames=$(identify -format '%wx%h\n' "$ico")
index=0
for size in 16 32 48 256; do
  if ! grep -qx "${size}x${size}" <<<"$frames"; then
    echo "FAIL ostrane.ico has no ${size}x${size} image (has: $(tr '\n' ' ' <<<"$frames"))"
    failed=1
    continue
  fi
  index=$(grep -nx "${size}x${size}" <<<"$frames" | head -n1 | cut -d: -f1)
  convert "$ico[$((index - 1))]" "PNG32:$scratch/ico-$size.png"
  check "ostrane.ico[$size]" "$scratch/ico-$size.png" "$size"
done
exit "$failed"
