#!/usr/bin/env bash
# The menu entry and the AppStream metainfo pass their validators with no
# error and no warning (hints and pedantic notes may stay).
# usage: validate_desktop_test.sh DESKTOP_ENTRY METAINFO
set -uo pipefail
entry=$1
metainfo=$2
for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

failures=0
report=$(desktop-file-validate "$entry" 2>&1) || failures=$((failures + 1))
if grep -E 'error|warning' <<<"$report"; then failures=$((failures + 1)); fi

report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || failures=$((failures + 1))
if grep -E '^[EW]:' <<<"$report"; then failures=$((failures + 1)); fi
echo "$report"

# The metainfo launches this entry.
grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo" ||
    { echo "FAIL: the metainfo does not launch $(basename "$entry")"; failures=$((failures + 1)); }
((failures == 0))
