#!/usr/bin/env bash
# The package `cpack -G DEB` makes passes lintian: no error and no warning
# (each one printed), whatever overrides the package might carry.
# usage: lintian_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
for tool in lintian dpkg-deb dpkg-shlibdeps; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
deb=$work/qvtarvel_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "FAIL: no $(basename "$deb") made:" "$work"/*.deb; exit 1; }

# --no-override: an override shipped in the package hides nothing.
# --fail-on: a warning fails the run as an error does; a status without an
# E: or W: line is lintian itself failing, which fails the test too.
failures=0
status=0
lintian --no-override --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || status=$?
complaints=$(grep -E '^[EW]: ' "$work/lintian.log")
if [[ -n $complaints ]]; then
    echo "FAIL: lintian reports:"
    echo "$complaints"
    failures=$((failures + 1))
elif ((status != 0)); then
    echo "FAIL: lintian ended with $status:"
    cat "$work/lintian.log"
    failures=$((failures + 1))
fi

((failures == 0)) || exit 1
echo "lintian: no error and no warning on $(basename "$deb")"
