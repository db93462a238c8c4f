#!/usr/bin/env bash
# Re-takes the pictures of the README in docs/: the window with a picture
# loaded, photographed on a virtual X server by the window's smoke test, and
# that picture before and after the converter turned it into 16, 32 and 48 px
# icons. Needs the test set-up (xvfb, ImageMagick): `bash scripts/setup.sh --test` first.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh
qv_setup --test

# The window shows its own folder in the folder field: start a copy from a
# folder whose name says nothing about this machine.
shown=${TMPDIR:-/tmp}/qvtarvel
work=$(mktemp -d)
trap 'rm -rf "$work" "$shown"' EXIT
mkdir -p "$shown"
cp build/bin/qvtarvel "$shown/qvtarvel"
XDG_RUNTIME_DIR=$work QT_QPA_PLATFORM=xcb QV_SMOKE_PROGRAM="$shown/qvtarvel" \
    xvfb-run -a -s "-screen 0 800x600x24" build/bin/window_smoke \
    --gtest_filter='*OpensThePictureNamedOnItsCommandLine*'
cp build/window-picture.png docs/window.png

# Before: the picture the window was given, at half size; after: its icons.
# No time stamps in the PNGs, so an unchanged picture gives the same bytes.
png_options=(-define png:exclude-chunks=date,time)
convert build/window-picture.bmp -resize 50% "${png_options[@]}" docs/picture.png
build/bin/qvtarvel-convert -q -s 16 -s 32 -s 48 -o "$work/picture.ico" build/window-picture.bmp
index=0
for size in 16 32 48; do
    convert "$work/picture.ico[$index]" "${png_options[@]}" "docs/icon-$size.png"
    index=$((index + 1))
done
echo "screenshot: docs/window.png, docs/picture.png, docs/icon-{16,32,48}.png"
