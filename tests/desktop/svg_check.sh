# Sourced by the installation tests: an installed converter converts an SVG,
# which it can only do when it finds its SVG module where it was installed.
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
