#!/usr/bin/env bash
# Runs every benchmark program of the build given as $1 (called by `make bench` with the
# private test services running). Benchmarks report figures; they do not pass or fail on timings.
# BENCH_ONLY names the ones to run (e.g. "program recording"); all of them when it is empty.
set -uo pipefail
build=${1:?build directory}
here=$(dirname "$0")
for script in "$here"/bench-*.sh; do
    [ -e "$script" ] || continue
    name=$(basename "$script" .sh)
    name=${name#bench-}
    if [ -n "${BENCH_ONLY:-}" ] && [[ " $BENCH_ONLY " != *" $name "* ]]; then
        continue
    fi
    echo "== $(basename "$script")"
    bash "$script" "$build"
done
