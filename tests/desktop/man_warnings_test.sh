#!/usr/bin/env bash
# Each manual page renders without a warning, in a UTF-8 locale and in the
# plain C locale (man exits 0 even when it warns, so what it prints is read).
# usage: man_warnings_test.sh PAGE...
set -uo pipefail
if ! command -v man >/dev/null; then
    echo "SKIP: man is not installed"
    exit 77
fi
failures=0
for page in "$@"; do
    for locale in C.UTF-8 C; do
        warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        if [[ -n $warnings ]]; then
            echo "FAIL: $page in $locale:"
            echo "$warnings"
            failures=$((failures + 1))
        fi
    done
done
((failures == 0))
