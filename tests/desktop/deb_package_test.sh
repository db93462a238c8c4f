#!/usr/bin/env bash
# `cpack -G DEB` makes a package whose fields are filled in (the libraries
# dpkg-shlibdeps found, the platform plugins and the font the window needs)
# and which holds exactly the installed files below /usr, the converter
# among them running once unpacked and finding its modules there.
# usage: deb_package_test.sh BUILD_DIR INSTALLED_FILES_LIST VERSION
set -uo pipefail
expected=$2
version=$3
source "${BASH_SOURCE[0]%/*}/make_deb.sh"
qv_make_deb "$1" "$version" dpkg-deb dpkg-shlibdeps
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == qvtarvel ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', not $version"
[[ $(field Section) == graphics ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer is '$(field Maintainer)'"
[[ $(field Description) == *$'\n'* ]] || fail "Description has no long text: '$(field Description)'"

# Depends: each package by name; those dpkg-shlibdeps found carry a version.
depends=$(field Depends)
declare -A depended
while read -r name rest; do depended[$name]=$rest; done < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//')
# librsvg2-2, libwebp7, libwebpdemux2, libgif7 and libtiff6 come through the
# converter's modules, which only it loads.
for library in libc6 libstdc++6 libjpeg62-turbo liblcms2-2 libqt6core6 libqt6gui6 libqt6widgets6 librsvg2-2 \
    libwebp7 libwebpdemux2 libgif7 libtiff6; do
    [[ -v depended[$library] ]] || fail "Depends lacks $library: $depends"
    [[ ${depended[$library]-} == \(\>=* ]] || fail "Depends names $library without a version: $depends"
done
for package in qt6-qpa-plugins fonts-liberation2; do
    [[ -v depended[$package] ]] || fail "Depends lacks $package: $depends"
done

# The contents: the installed files below usr/, nothing else.
contents=$(dpkg-deb --contents "$deb" | awk '$1 ~ /^-/ { print $NF }' | sed 's|^\./usr/||' | LC_ALL=C sort)
if [[ $contents != "$(LC_ALL=C sort "$expected")" ]]; then
    fail "the package's files differ from the expected list"
    diff <(LC_ALL=C sort "$expected") <(echo "$contents")
fi
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/qvtarvel/copyright)
grep -qx 'License: MIT' <<<"$copyright" || fail "the copyright file names no MIT licence"
grep -q 'Permission is hereby granted' <<<"$copyright" || fail "the copyright file lacks the licence text"

# What it holds runs: the stripped converter, unpacked as dpkg would.
dpkg-deb --extract "$deb" "$work/root"
[[ $("$work/root/usr/bin/qvtarvel-convert" --version) == "qvtarvel-convert $version" ]] ||
    fail "the packaged converter does not run: $("$work/root/usr/bin/qvtarvel-convert" --version 2>&1)"
source "${BASH_SOURCE[0]%/*}/svg_check.sh"
qv_check_svg_conversion "$work/root/usr/bin/qvtarvel-convert" "$work" "the packaged converter"
qv_check_module_conversions "$work/root/usr/bin/qvtarvel-convert" "$work" "the packaged converter"

((failures == 0)) || exit 1
echo "package: $(basename "$deb"), Depends: $depends"
