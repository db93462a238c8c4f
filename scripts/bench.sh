#!/usr/bin/env bash
# Builds in Release (in build/release, so the main build keeps its settings)
# and runs the benchmarks: the converter's (bench/convert_bench.cpp) and the
# window's element chain (bench/window_bench.cpp). They make their own inputs
# in a temporary folder and print times, ratios and peak memory; the script
# fails when either misses its goals.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh

# webp: cwebp makes the WebP and dwebp's scaled decode is its target's floor;
# imagemagick makes the TIFF; ImageMagick and Pillow are timed beside the converter;
# colord-data holds the Adobe RGB profile a photo embeds.
qv_install_packages "${QV_BUILD_PACKAGES[@]}" webp imagemagick python3-pil colord-data
qv_build build/release -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_WARNINGS_AS_ERRORS=ON
status=0
build/release/bin/convert_bench build/release/bin/qvtarvel-convert || status=1
build/release/bin/window_bench || status=1
exit "$status"
