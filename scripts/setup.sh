#!/usr/bin/env bash
# Set-up shared by run.sh and test.sh: installs the Debian packages that are
# missing and configures and builds the project. Source it from the repository
# root, or run it directly: `bash scripts/setup.sh [--test]`.

# librsvg2-bin: rsvg-convert renders the application icon's PNG sizes.
# librsvg2-dev: the converter's SVG module draws SVG documents through librsvg.
# fonts-liberation2: Liberation Sans, which the window puts in place of "MS Sans Serif".
# libwebp-dev, libgif-dev, libtiff-dev: the converter's WebP, GIF and TIFF modules.
# liblcms2-dev: the converter converts a picture's embedded colour profile to sRGB through lcms2.
# libxcb1-dev: the window empties a title bar on X11 through the window's properties.
QV_BUILD_PACKAGES=(g++ cmake make pkg-config qt6-base-dev libjpeg62-turbo-dev libspng-dev libgtest-dev
                   fontconfig fonts-dejavu-core fonts-liberation2 libxcb1-dev librsvg2-bin librsvg2-dev zlib1g-dev
                   libwebp-dev libgif-dev libtiff-dev liblcms2-dev)
# Independent decoders that tests cross-check our reading and writing against.
# xvfb and xauth: the window's smoke test on a real X server.
# libgdk-pixbuf2.0-bin: gdk-pixbuf-csource, which reads the converter's icons back.
# strace: counts how often the converter opens a picture.
# webp (cwebp, img2webp, gif2webp, dwebp) and libtiff-tools (tiffcp): pictures
# made by each format's own tools, and dwebp's decoding to compare with.
# colord-data and libgs-common: ICC profiles (Adobe RGB, one that swaps two
# channels, grey and CMYK ones) that the colour-management tests embed in pictures.
QV_TEST_PACKAGES=(python3-pil imagemagick icoutils netpbm libjpeg-turbo-progs libgdk-pixbuf2.0-bin xvfb xauth strace
                  webp libtiff-tools colord-data libgs-common)
# What installing gives a desktop: validators of the menu entry and the
# metainfo, man for the manual pages, bash-completion for the converter's
# completion, dpkg-dev (dpkg-shlibdeps) for the Debian package, lintian, which
# the package must pass with no error or warning, and xprop for the window's
# class on the X server.
QV_TEST_PACKAGES+=(desktop-file-utils appstream man-db bash-completion dpkg-dev lintian x11-utils)
# The fuzz targets (scripts/fuzz.sh): clang, and libFuzzer's and the sanitizers'
# runtimes, which libclang-rt-14-dev holds and clang only recommends.
# adwaita-icon-theme: its hundreds of SVG icons seed the SVG fuzz target.
# webp, libtiff-tools, imagemagick, python3-pil: the WebP, GIF and TIFF seeds (fuzz/seeds/).
# colord-data, libgs-common: ICC profiles, the colour profile target's seeds.
QV_FUZZ_PACKAGES=(clang libclang-rt-14-dev adwaita-icon-theme webp libtiff-tools imagemagick python3-pil
                  colord-data libgs-common)
QV_TEST_PACKAGES+=("${QV_FUZZ_PACKAGES[@]}")

qv_is_installed()
{
    local status
    status=$(dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null) || return 1
    grep -qx 'install ok installed' <<<"$status"
}

# Installs those of the given packages that are not installed yet; runs
# apt-get only when something is missing.
qv_install_packages()
{
    local missing=() package
    for package in "$@"; do
        qv_is_installed "$package" || missing+=("$package")
    done
    ((${#missing[@]} == 0)) && return 0

    local as_root=()
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "setup: missing packages: ${missing[*]}" >&2
            echo "setup: run this as root or install sudo to install them" >&2
            return 1
        fi
        as_root=(sudo)
    fi
    echo "setup: installing ${missing[*]}"
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update &&
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
            apt-get install -y --no-install-recommends "${missing[@]}"
}

# qv_build DIR [CMAKE_OPTION...]: configures DIR (incrementally when it exists) and builds it.
qv_build()
{
    local dir=$1
    shift
    cmake -S . -B "$dir" "$@" &&
        cmake --build "$dir" -j"$(nproc)"
}

# qv_setup [--test]: packages (with the test extras for --test), then the main build in build/.
qv_setup()
{
    local packages=("${QV_BUILD_PACKAGES[@]}")
    [[ ${1-} == --test ]] && packages+=("${QV_TEST_PACKAGES[@]}")
    qv_install_packages "${packages[@]}" &&
        qv_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WARNINGS_AS_ERRORS=ON
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    set -euo pipefail
    cd "$(dirname "${BASH_SOURCE[0]}")/.."
    qv_setup "$@"
fi
