#!/usr/bin/env bash
# Re-makes the README's sheet example, docs/sheet.png: a logo with
# transparency and antialiased edges, drawn by ImageMagick in a temporary
# folder, made into a favicon-sized icon whose sheet shows every image.
# Needs ImageMagick and a built converter.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A blue ring around a half-transparent orange square, on a transparent
# ground wider than it is tall, so the icon has transparent bands too.
convert -size 240x180 xc:none \
    -fill none -stroke '#1e6edc' -strokewidth 22 -draw "circle 120,90 120,22" \
    -stroke none -fill '#fa9614a0' -draw "rectangle 94,64 146,116" \
    -depth 8 PNG32:"$work/logo.png"
build/bin/qvtarvel-convert -q -s 16 -s 32 -s 48 -s 256 -o "$work/logo.ico" --sheet docs/sheet.png "$work/logo.png"
echo "sheet example: docs/sheet.png"
