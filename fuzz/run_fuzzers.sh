#!/bin/sh
# Builds every libFuzzer target (fuzz/*_fuzz.cpp) with clang into build-fuzz
# and runs each one for a while, starting from a copy of its seed corpus
# fuzz/corpus/NAME (the copy grows, the repository's corpus does not).
#
#   fuzz/run_fuzzers.sh [SECONDS [NAME...]]
#
# SECONDS per target, 30 by default; NAMEs (such as settings_reader) pick
# targets, all of them by default. Exits non-zero when the build fails or any
# fuzzer finds a failure; the failing input is kept in build-fuzz/artifacts/.
# CXX_FUZZ names the compiler (clang++ by default).
set -eu

seconds=${1:-30}
[ $# -gt 0 ] && shift
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
cxx=${CXX_FUZZ:-clang++}

# The longest input each target is given; a settings file of normal values is
# under 1 kB, a palette file under 1 kB, a command line a few dozen bytes.
max_len_for() {
    case "$1" in
        settings_reader) echo 8192 ;;
        palette_reader) echo 4096 ;;
        leading_number | command_line) echo 512 ;;
        *) echo 4096 ;;
    esac
}

if [ $# -gt 0 ]; then
    names="$*"
else
    names=$(cd "$root/fuzz" && for f in *_fuzz.cpp; do [ -e "$f" ] && echo "${f%_fuzz.cpp}"; done)
fi
[ -n "$names" ] || { echo "run_fuzzers: no fuzz targets found" >&2; exit 1; }

targets=""
for name in $names; do targets="$targets ${name}_fuzz"; done

echo "== configuring $build with $cxx"
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DPLORVANE_FUZZ=ON -DPLORVANE_BENCH=OFF -DPLORVANE_QT=OFF -DBUILD_TESTING=OFF >/dev/null
echo "== building$targets"
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets

work=$(mktemp -d "${TMPDIR:-/tmp}/plorvane-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$build/artifacts"

# Undefined behaviour must stop the run like a crash does.
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"

failed=""
for name in $names; do
    binary="$build/fuzz/${name}_fuzz"
    corpus="$work/$name"
    mkdir -p "$corpus"
    if [ -d "$root/fuzz/corpus/$name" ]; then
        cp -R "$root/fuzz/corpus/$name/." "$corpus/"
    fi
    max_len=$(max_len_for "$name")
    echo "== ${name}_fuzz: ${seconds} s, max_len $max_len, $(ls "$corpus" | wc -l) seed(s)"
    if "$binary" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/artifacts/${name}-" "$corpus" \
        >"$work/$name.log" 2>&1; then
        grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$work/$name.log" | tr '\n' ' '
        echo "- corpus grew to $(ls "$corpus" | wc -l)"
    else
        tail -n 40 "$work/$name.log"
        echo "== ${name}_fuzz FAILED (input kept in $build/artifacts/)"
        failed="$failed $name"
    fi
done

if [ -n "$failed" ]; then
    echo "== fuzzers failed:$failed"
    exit 1
fi
echo "== all fuzzers passed"
