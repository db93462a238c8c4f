# Sourced by the package tests: makes the package of a build in a temporary
# folder that goes when the test ends.
# qv_make_deb BUILD_DIR VERSION TOOL...: exits 77 when one of the tools the
# test needs is missing, 1 when cpack fails or names no package; else sets
# `work` (the folder) and `deb` (the package's path).
qv_make_deb()
{
    local build=$1 version=$2 tool
    shift 2
    for tool in "$@"; do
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
}
