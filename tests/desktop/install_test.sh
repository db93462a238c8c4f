#!/usr/bin/env bash
# `cmake --install` into a fresh prefix puts exactly the expected files there,
# the icon renderings have their sizes, and the installed programs run after
# the whole prefix has been moved elsewhere (nothing points back to the build;
# the converter finds its SVG module in the moved prefix).
# usage: install_test.sh BUILD_DIR INSTALLED_FILES_LIST VERSION
set -euo pipefail
build=$1
expected=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$(cd "$work/prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [[ $installed != "$(LC_ALL=C sort "$expected")" ]]; then
    fail "installed files differ from the expected list"
    diff <(LC_ALL=C sort "$expected") <(echo "$installed") || true
fi
for program in qvtarvel qvtarvel-convert; do
    [[ -x $work/prefix/bin/$program ]] || fail "bin/$program is not executable"
done

# Width and height from the PNG header (bytes 16 to 23, big-endian).
png_size()
{
    local b
    read -ra b < <(od -An -tu1 -j16 -N8 "$1")
    echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))x$(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}
for png in "$work"/prefix/share/icons/hicolor/*x*/apps/*.png; do
    size=$(basename "$(dirname "$(dirname "$png")")")
    [[ $(png_size "$png") == "$size" ]] || fail "$png is $(png_size "$png"), not $size"
done

mv "$work/prefix" "$work/elsewhere"
bin=$work/elsewhere/bin
[[ $("$bin/qvtarvel-convert" --version) == "qvtarvel-convert $version" ]] ||
    fail "--version printed '$("$bin/qvtarvel-convert" --version)', not 'qvtarvel-convert $version'"
cp "$build/resources/sample.bmp" "$work/sample.bmp"
"$bin/qvtarvel-convert" -q -s 16 -s 48 "$work/sample.bmp" || fail "the installed converter failed"
# ICONDIR: reserved 0, type 1, two images.
[[ $(od -An -tu1 -N6 "$work/sample.ico" 2>/dev/null | tr -s ' ') == " 0 0 1 0 2 0" ]] ||
    fail "the installed converter wrote no two-image icon"
source "${BASH_SOURCE[0]%/*}/svg_check.sh"
qv_check_svg_conversion "$bin/qvtarvel-convert" "$work" "the installed converter"
qv_check_module_conversions "$bin/qvtarvel-convert" "$work" "the installed converter"

# The window starts and keeps running (its resources are inside the program)
# until it is stopped.
status=0
QT_QPA_PLATFORM=offscreen timeout 3 "$bin/qvtarvel" "$work/sample.bmp" 2>"$work/window.err" || status=$?
[[ $status == 124 ]] || fail "the installed window ended with $status instead of running: $(cat "$work/window.err")"

((failures == 0)) || exit 1
echo "install: $(wc -l <"$expected") files in place, programs run from a moved prefix"
