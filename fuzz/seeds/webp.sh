#!/usr/bin/env bash
# Seeds for webp_fuzzer: small real WebPs written by libwebp's own tools
# (cwebp, img2webp, gif2webp) and ImageMagick, from PNG Suite pictures of the
# public test data, or from ImageMagick's built-in rose when it is missing.
#
#   bash fuzz/seeds/webp.sh SEED_DIR PUBLIC_TESTDATA_DIR
set -euo pipefail

seeds=$1
public=${2:-}
mkdir -p "$seeds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Four pictures: a photo-like one, one with alpha, a grey one and a palette one.
suite="$public/png/pngsuite"
if [[ -n $public && -f $suite/basn2c08.png && -f $suite/basn6a08.png && -f $suite/basn0g08.png &&
    -f $suite/basn3p08.png ]]; then
    cp "$suite/basn2c08.png" "$work/colour.png"
    cp "$suite/basn6a08.png" "$work/alpha.png"
    cp "$suite/basn0g08.png" "$work/grey.png"
    cp "$suite/basn3p08.png" "$work/palette.png"
else
    convert rose: "$work/colour.png"
    convert rose: -alpha set -channel A -evaluate set 50% +channel "$work/alpha.png"
    convert rose: -colorspace Gray "$work/grey.png"
    convert rose: -colors 16 "$work/palette.png"
fi

# Still pictures: lossy at several methods and qualities, lossless, alpha.
cwebp -quiet -q 80 -m 0 "$work/colour.png" -o "$seeds/lossy-m0.webp"
cwebp -quiet -q 40 -m 6 -sharp_yuv "$work/colour.png" -o "$seeds/lossy-m6.webp"
cwebp -quiet -q 90 -sns 0 -f 0 "$work/grey.png" -o "$seeds/lossy-nofilter.webp"
cwebp -quiet -q 75 -segments 1 -strong -af "$work/colour.png" -o "$seeds/lossy-strong.webp"
cwebp -quiet -lossless -m 0 "$work/colour.png" -o "$seeds/lossless-m0.webp"
cwebp -quiet -lossless -z 9 "$work/palette.png" -o "$seeds/lossless-palette.webp"
cwebp -quiet -near_lossless 60 "$work/grey.png" -o "$seeds/near-lossless.webp"
cwebp -quiet -q 70 -alpha_q 50 -alpha_filter best "$work/alpha.png" -o "$seeds/lossy-alpha.webp"
cwebp -quiet -lossless -exact "$work/alpha.png" -o "$seeds/lossless-alpha.webp"
# The extended container of a still picture: metadata in a chunk of its own.
echo '<x:xmpmeta xmlns:x="adobe:ns:meta/"/>' >"$work/meta.xmp"
webpmux -set xmp "$work/meta.xmp" "$seeds/lossy-m0.webp" -o "$seeds/extended.webp" >/dev/null 2>&1

# Animations: frames of other content, lossy and lossless mixed.
img2webp -loop 2 -d 80 -lossy "$work/colour.png" -lossless "$work/grey.png" -lossy "$work/alpha.png" \
    -o "$seeds/frames.webp" >/dev/null 2>&1
img2webp -mixed -d 50 "$work/palette.png" "$work/colour.png" -o "$seeds/frames-mixed.webp" >/dev/null 2>&1

# A GIF animation whose first frame is smaller than the canvas and offset,
# and whose second covers it.
convert -dispose none -delay 10 \( -size 12x8 xc:blue -repage 40x30+10+6 \) \
    \( "$work/colour.png" -resize '40x30!' -repage 40x30+0+0 \) -loop 0 "$work/offset.gif"
gif2webp -quiet "$work/offset.gif" -o "$seeds/offset.webp"
gif2webp -quiet -lossy -q 50 "$work/offset.gif" -o "$seeds/offset-lossy.webp"
# Frames trimmed to what changes, with transparency.
convert -dispose background -delay 10 "$work/alpha.png" \( "$work/alpha.png" -flop \) -layers optimize \
    "$work/optimised.gif"
gif2webp -quiet -mixed "$work/optimised.gif" -o "$seeds/optimised.webp"
