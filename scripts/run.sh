#!/usr/bin/env bash
# Sets everything up and runs the main job: with a display, the window
# (build/bin/qvtarvel); without one, the converter turns the generated sample
# picture into build/sample.ico with images of 16, 32 and 48 pixels.
# Arguments, when given, go to the converter instead (see --help).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh

qv_setup
if (($# > 0)); then
    exec build/bin/qvtarvel-convert "$@"
fi
if [[ -n ${DISPLAY-} || -n ${WAYLAND_DISPLAY-} ]]; then
    exec build/bin/qvtarvel
fi
echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so no window; converting the sample picture instead"
build/bin/qvtarvel-convert -s 16 -s 32 -s 48 -o build/sample.ico build/resources/sample.bmp
echo "run: wrote $PWD/build/sample.ico (16, 32 and 48 pixels) from build/resources/sample.bmp"
