#!/usr/bin/env bash
# Re-makes the README's linear-light example in docs/: a picture of thin lines
# (white on black, black on white) drawn by ImageMagick, and its 48-pixel icons
# scaled with Lanczos 3 on the stored values and in linear light, each shown
# three times larger by nearest pixel. Needs ImageMagick and a built converter.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No time stamps in the PNGs, so an unchanged picture gives the same bytes.
png_options=(-define png:exclude-chunks=date,time)

# A fan of 1-pixel lines from the bottom middle of the half starting at column $1.
fan()
{
    local x mvg=""
    for x in $(seq 0 10 120); do
        mvg+="line $(($1 + 60)),239 $(($1 + x)),0 "
    done
    echo "$mvg"
}

convert -size 240x240 xc:black -fill white -draw "rectangle 120,0 239,239" -fill none \
    -stroke white -draw "$(fan 0)" -stroke black -draw "$(fan 120)" -depth 8 "${png_options[@]}" docs/lines.png
build/bin/qvtarvel-convert -q -b none -f lanczos -s 48 -o "$work/stored.ico" docs/lines.png
build/bin/qvtarvel-convert -q -b none -f lanczos --linear -s 48 -o "$work/linear.ico" docs/lines.png
for way in stored linear; do
    convert "$work/$way.ico" -filter point -resize 300% "${png_options[@]}" "docs/lines-$way.png"
done
echo "linear light example: docs/lines.png, docs/lines-{stored,linear}.png"
