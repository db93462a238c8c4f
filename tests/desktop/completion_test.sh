#!/usr/bin/env bash
# The converter's bash completion, driven as bash drives it: options (every
# long option of --help), sizes after -s, folders after -d, pictures by
# extension as arguments, and no option's value completed as a picture.
# usage: completion_test.sh CONVERTER COMPLETION_FILE
set -uo pipefail
converter=$1
completion=$2

if [[ ! -r /usr/share/bash-completion/bash_completion ]]; then
    echo "SKIP: bash-completion is not installed"
    exit 77
fi
# bash-completion's own start-up reads these; it must not see a user's set-up.
export BASH_COMPLETION_USER_DIR=/nonexistent XDG_DATA_DIRS=/nonexistent
source /usr/share/bash-completion/bash_completion
source "$completion"
PATH="$(dirname "$converter"):$PATH"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# complete WORD...: COMPREPLY for the command line "qvtarvel-convert WORD...",
# the cursor at the end of the last word; the answers come sorted in $reply.
complete_words()
{
    COMP_WORDS=(qvtarvel-convert "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    local function
    function=$(complete -p qvtarvel-convert | sed -n 's/.*-F \([^ ]*\).*/\1/p')
    "$function" qvtarvel-convert "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    reply=$( ((${#COMPREPLY[@]})) && printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " ")
}

expect()
{
    local what=$1 expected=$2
    [[ $reply == "$expected" ]] || fail "$what: expected '$expected', got '$reply'"
}

# Every long option the help lists is offered after "--".
complete_words --
for option in $("$converter" --help | grep -E '^ +-' | grep -oE -- '--[a-z][a-z-]*'); do
    [[ " $reply " == *" $option "* ]] || fail "'--' does not offer $option (offered: $reply)"
done
complete_words --out
expect "--out" "--output --output-dir "
complete_words --li
expect "--li" "--linear "

complete_words -b ""
expect "-b" "none white "
complete_words --filter a
expect "--filter a" "area "
complete_words -f ""
expect "-f" "area lanczos mitchell nearest "
complete_words -s ""
expect "-s" "128 16 24 256 32 48 64 96 "
complete_words --size 1
expect "--size 1" "128 16 "

# Every option --help shows with a value ("-s, --size N", "--name VALUE"), in both forms.
value_options=$("$converter" --help | sed -nE 's/^ +((-[A-Za-z]), )?(--[a-z][a-z-]*) [A-Z]+ .*/\2 \3/p')
[[ -n $value_options ]] || fail "--help shows no option with a value"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir out pics
touch a.bmp B.JPG c.pcx d.jpeg e.ico notes.txt f.jpe g.png h.gif i.jfif j.svg K.SVGZ l.svg.txt M.WEBP n.tif o.tiff p.xcf q.cur

complete_words -d ""
expect "-d" "out pics "
complete_words -q ""
expect "picture argument" "B.JPG K.SVGZ M.WEBP a.bmp c.pcx d.jpeg e.ico f.jpe g.png h.gif i.jfif j.svg n.tif o.tiff out pics q.cur "
complete_words -s 16 a
expect "picture argument after -s N" "a.bmp "
# -s N=FILE: a picture after the "=", in both forms.
complete_words -s 16=a
expect "-s 16=a" "a.bmp "
complete_words --size=24=n
expect "--size=24=n" "n.tif "
complete_words -o ""
expect "-o" "- e.ico out pics "
complete_words --output -
expect "--output -" "- "
complete_words --version ""
expect "after --version" ""
# An option the completion does not know would get the pictures offered as its value.
for option in $value_options; do
    complete_words "$option" ""
    [[ " $reply " != *" a.bmp "* ]] || fail "$option: its value is completed as a picture (got '$reply')"
done

((failures == 0)) || exit 1
echo "completion: all cases passed"
