# Sourced by the installation tests: an installed converter converts an SVG,
# a WebP, a GIF and a TIFF, which it can only do when it finds its modules
# where they were installed.
# qv_check_svg_conversion CONVERTER WORK_DIR WHO: calls `fail` (the caller's)
# with WHO in the message when the conversion fails or its icon is wrong.
qv_check_svg_conversion()
{
    local converter=$1 work=$2 who=$3 output
    # 20 x 10: at 16 pixels a 16 x 8 drawing between transparent bands, its
    # left half blue, its right half empty.
    cat >"$work/half.svg" <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10">
  <rect width="10" height="10" fill="#0000ff"/>
</svg>
EOF
    rm -f "$work/half.ico"
    if ! output=$("$converter" -q -s 16 "$work/half.svg" 2>&1); then
        fail "$who cannot convert an SVG: $output"
        return
    fi
    if [[ ! -x /usr/bin/python3 ]] || ! /usr/bin/python3 -c 'import PIL' 2>/dev/null; then
        # ICONDIR: reserved 0, type 1, one image.
        [[ $(od -An -tu1 -N6 "$work/half.ico" | tr -s ' ') == " 0 0 1 0 1 0" ]] ||
            fail "$who wrote no one-image icon of an SVG"
        return
    fi
    # Pillow reads the icon: the bands, the drawn half and the empty half.
    output=$(/usr/bin/python3 - "$work/half.ico" 2>&1 <<'EOF'
import sys
from PIL import Image
icon = Image.open(sys.argv[1]).convert("RGBA")
print(icon.size, icon.getpixel((4, 1)), icon.getpixel((4, 8)), icon.getpixel((12, 8)), icon.getpixel((4, 14)))
EOF
    ) || true
    [[ $output == "(16, 16) (0, 0, 0, 0) (0, 0, 255, 255) (0, 0, 0, 0) (0, 0, 0, 0)" ]] ||
        fail "$who made an SVG into the wrong icon: $output"
}

# qv_check_module_conversions CONVERTER WORK_DIR WHO: a GIF, a TIFF and a
# WebP (written here byte for byte, 2 x 2 pixels) each make a 16-pixel icon;
# `fail` with WHO in the message when one does not.
qv_check_module_conversions()
{
    local converter=$1 work=$2 who=$3 name output
    # GIF89a, 2 x 2, a two-colour global map, one LZW-coded frame (all red).
    printf 'GIF89a\x02\x00\x02\x00\x80\x00\x00\xff\x00\x00\x00\x00\xff,\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x03\x84\x1d\x05\x00;' \
        >"$work/tiny.gif"
    # Little-endian TIFF, 2 x 2 8-bit RGB, uncompressed, one strip (as Pillow writes it).
    printf '\x49\x49\x2a\x00\x08\x00\x00\x00\x0a\x00\x00\x01\x04\x00\x01\x00\x00\x00\x02\x00\x00\x00\x01\x01'\
'\x04\x00\x01\x00\x00\x00\x02\x00\x00\x00\x02\x01\x03\x00\x03\x00\x00\x00\x86\x00\x00\x00\x03\x01'\
'\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x06\x01\x03\x00\x01\x00\x00\x00\x02\x00\x00\x00\x11\x01'\
'\x04\x00\x01\x00\x00\x00\x8c\x00\x00\x00\x15\x01\x03\x00\x01\x00\x00\x00\x03\x00\x00\x00\x16\x01'\
'\x04\x00\x01\x00\x00\x00\x02\x00\x00\x00\x17\x01\x04\x00\x01\x00\x00\x00\x0c\x00\x00\x00\x1c\x01'\
'\x03\x00\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x08\x00\x08\x00\x08\x00\xff\x00\x00\x00'\
'\xff\x00\x00\x00\xff\xff\xff\xff' \
        >"$work/tiny.tif"
    # Lossless WebP, 2 x 2.
    printf 'RIFF\x1a\x00\x00\x00WEBPVP8L\x0d\x00\x00\x00\x2f\x01\x40\x00\x00\x07\x10\x11\xfd\x0f\x44\x44\xff\x03\x00' \
        >"$work/tiny.webp"
    for name in tiny.gif tiny.tif tiny.webp; do
        rm -f "$work/${name%.*}.ico"
        if ! output=$("$converter" -q -s 16 "$work/$name" 2>&1); then
            fail "$who cannot convert $name: $output"
        elif [[ $(od -An -tu1 -N6 "$work/${name%.*}.ico" | tr -s ' ') != " 0 0 1 0 1 0" ]]; then
            fail "$who wrote no one-image icon of $name"
        fi
    done
}
