#!/usr/bin/env bash
# Sets everything up and runs the main job: the converter on the generated sample
# picture, or on the pictures given as arguments.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh

qv_setup
if (($# == 0)); then
    set -- build/resources/sample.bmp
fi
exec build/bin/qvtarvel-convert "$@"
