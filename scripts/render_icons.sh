#!/usr/bin/env bash
# Renders the program icon data/icons/zandrel.svg to the PNG sizes of the hicolor theme that
# the package installs (data/icons/NxN/zandrel.png). Run after changing the SVG and commit the
# PNGs; the build itself needs no SVG renderer. Needs rsvg-convert (package librsvg2-bin).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
icons="$root/data/icons"
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "$icons/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$icons/zandrel.svg" -o "$icons/${size}x${size}/zandrel.png"
done
