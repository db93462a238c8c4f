#!/usr/bin/env bash
# The converter's --help and its manual page list the same options: both are
# read as a reader sees them (the page rendered by man), the option names are
# taken from the lines that introduce options, and the two sets must be equal.
# usage: help_matches_man_test.sh CONVERTER MANUAL_PAGE
set -euo pipefail
converter=$1
page=$2

# option_names: from lines that introduce options ("  -s, --size N   text"),
# the names before the description, one per line, sorted.
option_names()
{
    sed -E 's/^ +//; s/ {2,}.*//' | grep -oE -- '(^|[ ,])--?[A-Za-z0-9][A-Za-z0-9-]*' |
        sed -E 's/^[ ,]//' | sort -u
}

from_help=$("$converter" --help | grep -E '^ +-' | option_names)

# The rendered OPTIONS section, without bold or underlining; its tags stand at
# the section's first indent.
rendered=$(MANWIDTH=100 LC_ALL=C.UTF-8 man -l "$page" | sed -E $'s/.\b//g; s/\x1b\\[[0-9;]*m//g')
from_man=$(awk '/^[A-Z]/ { inside = ($0 == "OPTIONS"); next } inside' <<<"$rendered" |
    grep -E '^ {7}-' | option_names)

if [[ -z $from_help || -z $from_man ]]; then
    echo "FAIL: no options found (help: '$from_help', manual page: '$from_man')"
    exit 1
fi
if [[ $from_help != "$from_man" ]]; then
    echo "FAIL: --help and the manual page list different options"
    diff <(echo "$from_help") <(echo "$from_man") | sed 's/^</only in --help:/; s/^>/only in the manual page:/' |
        grep '^only'
    exit 1
fi
echo "help and manual page agree on:" $from_help
