#!/usr/bin/env bash
# Sets everything up (with the test extras), builds, and runs the tests twice:
# in the main build and in a build with AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh

# Window tests need no display, and Qt wants a private runtime folder.
export QT_QPA_PLATFORM=offscreen
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

failed=()

qv_setup --test
ctest --test-dir build --output-on-failure -j2 || failed+=("tests")

# Test discovery runs the binaries at build time, so the options hold for the build too.
export ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
qv_build build/sanitize -DQV_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DQV_WARNINGS_AS_ERRORS=ON
ctest --test-dir build/sanitize --output-on-failure -j2 || failed+=("sanitizer tests")

# The readers' fuzz targets (clang, libFuzzer, ASan, UBSan), each over every
# input of its kept corpus (fuzz/corpus/) and seeds once, then a fixed number
# of inputs more: they keep building and passing on every input found so far.
bash scripts/fuzz.sh --runs 4000 || failed+=("fuzz targets")

if ((${#failed[@]})); then
    echo "test: failed: ${failed[*]}" >&2
    exit 1
fi
echo "test: all passed"
