#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the committed PNG and ICO icons from the SVG; run it after editing the SVG.
# The rendered files are committed so that building needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/icons"
svg=org.ostrane.Ostrane.svg
for size in 16 32 48 64 96 128 256; do
  rsvg-convert -w "$size" -h "$size" "$svg" -o "org.ostrane.Ostrane-$size.png"
done
# -strip keeps timestamps out of the PNGs, so that a render of an unchanged SVG changes nothing.
for size in 16 32 48 64 96 128 256; do
  convert "org.ostrane.Ostrane-$size.png" -strip "PNG32:org.ostrane.Ostrane-$size.png"
done
convert org.ostrane.Ostrane-{16,32,48,256}.png ../windows/ostrane.ico
