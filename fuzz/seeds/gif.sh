#!/usr/bin/env bash
# Seeds of gif_fuzzer: small real GIFs written by ImageMagick's convert and
# Pillow into SEED_DIR, from PNG test pictures of PUBLIC_DIR/png/pngsuite
# where they are there, else from ImageMagick's built-in pictures.
# Usage: fuzz/seeds/gif.sh SEED_DIR PUBLIC_DIR
set -euo pipefail

seeds=${1:?usage: gif.sh SEED_DIR PUBLIC_DIR}
suite=${2:-}/png/pngsuite
python=/usr/bin/python3
mkdir -p "$seeds"

# picture_of NAME FALLBACK: the suite's NAME.png, or ImageMagick's FALLBACK.
picture_of()
{
    if [[ -f $suite/$1.png ]]; then
        echo "$suite/$1.png"
    else
        echo "$2"
    fi
}

colour=$(picture_of basn2c08 rose:)
alpha=$(picture_of basn6a08 logo:)
palette=$(picture_of basn3p04 rose:)
gray=$(picture_of basn0g08 gradient:)

# Plain, 87a, interlaced, transparent, a 1 x 1 and a 2-colour picture.
convert "$colour" -resize 32x32 -interlace none "$seeds/plain.gif"
convert "$palette" -resize 24x24 -colors 16 "GIF87:$seeds/87a.gif"
convert "$colour" -resize 40x27 -interlace GIF "$seeds/interlaced.gif"
convert "$alpha" -resize 32x32 -background none "$seeds/transparent.gif"
convert "$alpha" -resize 33x33 -background none -interlace GIF "$seeds/transparent-interlaced.gif"
convert -size 1x1 xc:'#3080c0' "$seeds/one-pixel.gif"
convert "$gray" -resize 20x20! -monochrome "$seeds/two-colours.gif"
convert -size 48x48 -seed 3 plasma:fractal -colors 200 "$seeds/noisy.gif"

# An animation whose first frame is smaller than the screen and offset, with a
# graphic control naming a transparent index; its second frame has a map of its own.
convert -dispose background -delay 10 \
    \( -size 12x9 xc:'#ff8000' -transparent '#ff8000' -fill '#2060a0' -draw 'rectangle 3,2 8,6' \
    -repage 32x32+5+7 \) \
    \( "$palette" -resize 32x32! -colors 8 -repage 32x32+0+0 \) "$seeds/animated-offset.gif"

# Pillow: a gray picture, frames with colour maps of their own, a transparent
# index in an interlaced frame.
if "$python" -c 'import PIL' 2>/dev/null; then
    "$python" - "$seeds" "$colour" <<'PY'
import sys
from PIL import Image

seeds, picture = sys.argv[1], sys.argv[2]
if picture.endswith(":"):  # ImageMagick's built-in picture: a pattern of our own
    base = Image.new("RGB", (32, 32))
    base.putdata([(x * 8, y * 8, (x ^ y) * 8) for y in range(32) for x in range(32)])
else:
    base = Image.open(picture).convert("RGB").resize((32, 32))
base.convert("L").save(f"{seeds}/pillow-gray.gif")
frames = [base.rotate(angle).quantize(16 + angle // 10) for angle in (0, 90, 180)]
frames[0].save(f"{seeds}/pillow-local-maps.gif", save_all=True, append_images=frames[1:],
               duration=50, loop=0, optimize=False)
base.quantize(32).save(f"{seeds}/pillow-transparent-interlaced.gif", transparency=3, interlace=True)
PY
fi
