#!/usr/bin/env bash
# Runs every benchmark program of the build given as $1 (called by `make bench` with the
# private test services running). Benchmarks report figures; they do not pass or fail on timings.
set -uo pipefail
build=${1:?build directory}
here=$(dirname "$0")
for script in "$here"/bench-*.sh; do
    [ -e "$script" ] || continue
    echo "== $(basename "$script")"
    bash "$script" "$build"
done
