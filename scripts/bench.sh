#!/usr/bin/env bash
# Builds in Release (in build/release, so the main build keeps its settings)
# and runs the converter's benchmark: bench/convert_bench.cpp. It makes its own
# inputs in a temporary folder and prints times, ratios and peak memory.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh

qv_install_packages "${QV_BUILD_PACKAGES[@]}"
qv_build build/release -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_WARNINGS_AS_ERRORS=ON
exec build/release/bin/convert_bench build/release/bin/qvtarvel-convert
