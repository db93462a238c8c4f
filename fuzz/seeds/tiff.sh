#!/usr/bin/env bash
# Writes seeds for tiff_fuzzer: small real TIFFs made by ImageMagick and
# libtiff's tiffcp from PngSuite pictures of the public test data (or from
# ImageMagick's built-in rose: when that is missing), covering the kinds the
# TIFF module reads: compressions, strips and tiles, separate planes, both byte
# orders, 16-bit, grey, palette, bilevel, CMYK, alpha of both kinds, YCbCr
# JPEG, an orientation tag, more than one page.
#
#   bash fuzz/seeds/tiff.sh SEED_DIR PUBLIC_TESTDATA_DIR
set -euo pipefail

seeds=$1
public=${2:-}
mkdir -p "$seeds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# source NAME FALLBACK...: the PngSuite picture NAME, else rose: with the
# ImageMagick options FALLBACK (which give it the same kind of pixels).
source_picture()
{
    local name=$1
    shift
    local suite=$public/png/pngsuite/$name.png
    if [[ -n $public && -f $suite ]]; then
        echo "$suite"
    else
        convert rose: -resize 32x32 "$@" "$work/$name.png"
        echo "$work/$name.png"
    fi
}

rgb=$(source_picture basn2c08)
rgba=$(source_picture basn6a08 -alpha set -channel A -evaluate set 60% +channel)
grey=$(source_picture basn0g08 -colorspace Gray)
grey_alpha=$(source_picture basn4a08 -colorspace Gray -alpha set -channel A -evaluate set 50% +channel)
palette=$(source_picture basn3p04 -colors 16)
deep=$(source_picture basn2c16 -depth 16)

# The plain picture every tiffcp variant starts from.
convert "$rgb" -compress none "$work/rgb.tif"

for compression in none lzw zip packbits lzma zstd jpeg; do
    tiffcp -c "$compression" "$work/rgb.tif" "$seeds/rgb-$compression.tif"
done
tiffcp -c lzw -t -w 16 -l 16 "$work/rgb.tif" "$seeds/rgb-tiles.tif"
tiffcp -c zip -s -r 3 -p separate "$work/rgb.tif" "$seeds/rgb-planes-strips.tif"
tiffcp -B -c lzw "$work/rgb.tif" "$seeds/rgb-big-endian.tif"
tiffcp -8 -c zip "$work/rgb.tif" "$seeds/rgb-bigtiff.tif"
tiffcp -c none "$work/rgb.tif" "$seeds/rgb-bottom-right.tif"
tiffset -s 274 3 "$seeds/rgb-bottom-right.tif"

convert "$rgba" -define tiff:alpha=unassociated -compress zip "$seeds/rgba-unassociated.tif"
convert "$rgba" -define tiff:alpha=associated -compress lzw "$seeds/rgba-associated.tif"
convert "$grey" -type Grayscale "$seeds/grey.tif"
convert "$grey_alpha" -type GrayscaleAlpha -define tiff:alpha=unassociated "$seeds/grey-alpha.tif"
convert "$palette" -type Palette -compress lzw "$seeds/palette.tif"
convert "$rgb" -monochrome -compress group4 "$seeds/bilevel-g4.tif"
convert "$rgb" -colorspace CMYK "$seeds/cmyk.tif"
convert "$deep" -depth 16 -compress zip "$seeds/rgb-16bit.tif"
convert "$rgb" "$grey" -compress RLE "$seeds/two-pages.tif"
