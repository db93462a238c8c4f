#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) in build-fuzz/ and
# runs them one after another, one process each, so that a shared machine keeps
# its other cores.
#
#   bash scripts/fuzz.sh [--runs N | --seconds S] [--merge] [TARGET...]
#
# Every run starts from the target's kept corpus, fuzz/corpus/TARGET (inputs
# earlier runs found, minimised, committed), and its seeds; it never writes
# into fuzz/corpus/ unless --merge is given.
# --seconds S (default 900): each target fuzzes for S seconds and what it
#   finds goes to build-fuzz/corpus/TARGET; the long runs.
# --merge: after a long run, the inputs found that reach code or states the
#   kept corpus and the seeds do not are merged into fuzz/corpus/TARGET
#   (libFuzzer -merge=1, the smallest input for each, cut to
#   QV_FUZZ_KEPT_MAX_LEN bytes), so that the next run starts where this one
#   ended. Commit them.
# --runs N: each target runs every kept input and seed once, then N inputs
#   more, in a folder of its own that starts empty; what scripts/test.sh does
#   to keep the targets building and passing on every input found so far.
# TARGET: bmp_fuzzer pcx_fuzzer jpeg_fuzzer ico_fuzzer ico_round_trip_fuzzer
#   png_fuzzer rgba_bmp_fuzzer rgba_ico_fuzzer svg_fuzzer webp_fuzzer gif_fuzzer
#   tiff_fuzzer icc_fuzzer jpeg_convert_fuzzer (default: all).
#
# Seeds come from the tests' fixture builders (make_seeds) and from the public
# test data beside the repository (../shared/testdata/public), copied into the
# build folder; they are never kept in fuzz/corpus/. svg_fuzzer's are
# make_seeds' SVG documents, the application's icon and the SVG icons of the
# Adwaita theme (adwaita-icon-theme); webp_fuzzer's, gif_fuzzer's and
# tiff_fuzzer's are written by fuzz/seeds/FORMAT.sh with the formats' own tools;
# icc_fuzzer's are the ICC profiles installed with the system's colour data
# (colord-data, libgs-common).
# Logs go to
# build-fuzz/logs/TARGET.log (the merge's to TARGET-merge.log), the inputs of
# findings to build-fuzz/findings/. The exit status is 1 when any target found
# something.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/setup.sh

QV_FUZZ_DIR=${QV_FUZZ_DIR:-build-fuzz}
QV_FUZZ_TARGETS=(bmp_fuzzer pcx_fuzzer jpeg_fuzzer ico_fuzzer ico_round_trip_fuzzer
                 png_fuzzer rgba_bmp_fuzzer rgba_ico_fuzzer svg_fuzzer webp_fuzzer gif_fuzzer tiff_fuzzer
                 icc_fuzzer jpeg_convert_fuzzer)
QV_PUBLIC_TESTDATA=../shared/testdata/public
QV_ADWAITA_ICONS=/usr/share/icons/Adwaita
QV_ICC_PROFILES=/usr/share/color/icc
QV_FUZZ_KEPT=fuzz/corpus
# Kept inputs are cut to this length, so that the repository grows by little.
QV_FUZZ_KEPT_MAX_LEN=${QV_FUZZ_KEPT_MAX_LEN:-8192}
# The memory limits are the ones fuzz/fuzz_input.h counts on.
QV_FUZZ_LIMITS=(-rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=25)

# The public test-data folder each target takes its seeds from.
qv_public_folder()
{
    case $1 in
    bmp_fuzzer | rgba_bmp_fuzzer) echo bmp ;;
    pcx_fuzzer) echo pcx ;;
    jpeg_fuzzer | jpeg_convert_fuzzer) echo jpeg ;;
    ico_fuzzer | ico_round_trip_fuzzer | rgba_ico_fuzzer) echo ico ;;
    png_fuzzer) echo png ;;
    svg_fuzzer) echo svg ;;
    webp_fuzzer) echo webp ;;
    gif_fuzzer) echo gif ;;
    tiff_fuzzer) echo tiff ;;
    icc_fuzzer) echo icc ;;
    esac
}

# qv_fuzz_build: the fuzz build itself, with the packages it needs.
qv_fuzz_build()
{
    qv_install_packages "${QV_FUZZ_PACKAGES[@]}" &&
        qv_build "$QV_FUZZ_DIR" -DQV_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DQV_WARNINGS_AS_ERRORS=ON
}

# qv_fuzz_seeds TARGET: the seed folder of TARGET, written afresh.
qv_fuzz_seeds()
{
    local target=$1 seeds="$QV_FUZZ_DIR/seeds/$1" public
    public=$(qv_public_folder "$target")
    rm -rf "$seeds"
    mkdir -p "$seeds"
    "$QV_FUZZ_DIR/bin/make_seeds" "$QV_FUZZ_DIR/seeds/fixtures" >/dev/null
    if [[ -d $QV_FUZZ_DIR/seeds/fixtures/$public ]]; then
        cp "$QV_FUZZ_DIR/seeds/fixtures/$public/"* "$seeds/"
    fi
    if [[ -f fuzz/seeds/$public.sh ]]; then
        # Files the format's own tools make from the public test data's pictures.
        bash "fuzz/seeds/$public.sh" "$seeds" "$QV_PUBLIC_TESTDATA" >/dev/null
    fi
    if [[ -d $QV_PUBLIC_TESTDATA/$public ]]; then
        # PNGs elsewhere are reference renderings, not inputs.
        local skip='*.png'
        [[ $public == png ]] && skip='*.md'
        find "$QV_PUBLIC_TESTDATA/$public" -type f ! -name '*.md' ! -name "$skip" \
            -exec cp --backup=numbered -t "$seeds/" {} +
    fi
    if [[ $target == icc_fuzzer && -d $QV_ICC_PROFILES ]]; then
        find "$QV_ICC_PROFILES" -type f \( -name '*.icc' -o -name '*.icm' \) -exec cp --backup=numbered -t "$seeds/" {} +
    fi
    if [[ $target == svg_fuzzer ]]; then
        # Real documents, as drawing programs write them.
        cp desktop/icons/*.svg "$seeds/"
        if [[ -d $QV_ADWAITA_ICONS ]]; then
            find "$QV_ADWAITA_ICONS" -type f -name '*.svg' -exec cp --backup=numbered -t "$seeds/" {} +
        fi
    fi
    echo "$seeds"
}

# qv_fuzz_run CORPUS_FOLDER TARGET LIBFUZZER_OPTION...: one run over the target's
# corpus (CORPUS_FOLDER/TARGET, where new inputs go), kept corpus and seeds.
qv_fuzz_run()
{
    local corpus="$QV_FUZZ_DIR/$1/$2" target=$2
    shift 2
    local log="$QV_FUZZ_DIR/logs/$target.log" seeds kept=()
    mkdir -p "$corpus" "$QV_FUZZ_DIR/logs" "$QV_FUZZ_DIR/findings"
    seeds=$(qv_fuzz_seeds "$target")
    [[ -d $QV_FUZZ_KEPT/$target ]] && kept=("$QV_FUZZ_KEPT/$target")
    echo "fuzz: $target $* (log: $log)"
    "$QV_FUZZ_DIR/bin/$target" "$corpus" "${kept[@]}" "$seeds" "${QV_FUZZ_LIMITS[@]}" \
        -print_final_stats=1 -artifact_prefix="$QV_FUZZ_DIR/findings/$target-" "$@" >"$log" 2>&1
}

# qv_fuzz_merge TARGET: what the long runs found (build-fuzz/corpus/TARGET)
# merged into the kept corpus. libFuzzer merges into a folder holding the kept
# inputs and the seeds, so that nothing the seeds already reach is kept; the
# inputs it adds there are the ones kept.
qv_fuzz_merge()
{
    local target=$1 known="$QV_FUZZ_DIR/merge/$1" log="$QV_FUZZ_DIR/logs/$1-merge.log" seeds
    seeds=$(qv_fuzz_seeds "$target")
    rm -rf "$known"
    mkdir -p "$known" "$QV_FUZZ_KEPT/$target" "$QV_FUZZ_DIR/corpus/$target"
    cp -t "$known/" "$seeds"/*
    find "$QV_FUZZ_KEPT/$target" -type f -exec cp -t "$known/" {} +
    ls "$known" >"$known.before"
    if ! "$QV_FUZZ_DIR/bin/$target" -merge=1 -max_len="$QV_FUZZ_KEPT_MAX_LEN" "${QV_FUZZ_LIMITS[@]}" \
        -artifact_prefix="$QV_FUZZ_DIR/findings/$target-" "$known" "$QV_FUZZ_DIR/corpus/$target" >"$log" 2>&1; then
        tail -n 20 "$log" >&2
        return 1
    fi
    local added
    added=$(ls "$known" | comm -13 "$known.before" -)
    if [[ -n $added ]]; then
        (cd "$known" && cp -t "$OLDPWD/$QV_FUZZ_KEPT/$target/" $added)
    fi
    echo "fuzz: $target: $(wc -w <<<"$added") inputs kept, $(ls "$QV_FUZZ_KEPT/$target" | wc -l) in $QV_FUZZ_KEPT/$target"
}

if [[ ${BASH_SOURCE[0]} == "$0" ]]; then
    mode=(-max_total_time=900)
    corpus=corpus
    merge=false
    while (($#)); do
        case $1 in
        --runs)
            # A check, not a search: the kept corpus and the seeds, then a fixed
            # number of inputs, so that its length grows only with what is committed.
            mode=(-runs="$2")
            corpus=check-corpus
            rm -rf "${QV_FUZZ_DIR:?}/$corpus"
            shift 2
            ;;
        --seconds)
            mode=(-max_total_time="$2")
            shift 2
            ;;
        --merge)
            merge=true
            shift
            ;;
        *) break ;;
        esac
    done
    if $merge && [[ $corpus != corpus ]]; then
        echo "fuzz: --merge goes with the long runs, not --runs" >&2
        exit 2
    fi
    targets=("$@")
    ((${#targets[@]})) || targets=("${QV_FUZZ_TARGETS[@]}")

    qv_fuzz_build
    failed=()
    for target in "${targets[@]}"; do
        if ! qv_fuzz_run "$corpus" "$target" "${mode[@]}"; then
            failed+=("$target")
            tail -n 40 "$QV_FUZZ_DIR/logs/$target.log" >&2
        fi
        grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs|stat::)' "$QV_FUZZ_DIR/logs/$target.log" || true
        if $merge && ! qv_fuzz_merge "$target"; then
            failed+=("$target (merge)")
        fi
    done
    if ((${#failed[@]})); then
        echo "fuzz: findings in: ${failed[*]} (inputs in $QV_FUZZ_DIR/findings/)" >&2
        exit 1
    fi
    # libFuzzer keeps inputs slower than 10 s without failing the run: worth a look all the same.
    if compgen -G "$QV_FUZZ_DIR/findings/*slow-unit-*" >/dev/null; then
        echo "fuzz: slow inputs kept in $QV_FUZZ_DIR/findings/" >&2
    fi
    echo "fuzz: no findings"
fi
