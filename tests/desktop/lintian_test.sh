#!/usr/bin/env bash
# The package `cpack -G DEB` makes passes lintian: no error and no warning
# (each one printed), whatever overrides the package might carry.
# usage: lintian_test.sh BUILD_DIR VERSION
set -uo pipefail
source "${BASH_SOURCE[0]%/*}/make_deb.sh"
qv_make_deb "$1" "$2" lintian dpkg-deb dpkg-shlibdeps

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
