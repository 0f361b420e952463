#!/usr/bin/env bash
# Runs every benchmark program of the build given as $1 (called by `make bench` with the
# private test services running). Benchmarks report figures; they do not pass or fail on timings,
# but a benchmark that could not measure fails, and then so does the run, after all have run.
# BENCH_ONLY names the ones to run (e.g. "program recording"); all of them when it is empty.
set -uo pipefail
build=${1:?build directory}
here=$(dirname "$0")
failed=()
for script in "$here"/bench-*.sh; do
    [ -e "$script" ] || continue
    name=$(basename "$script" .sh)
    name=${name#bench-}
    if [ -n "${BENCH_ONLY:-}" ] && [[ " $BENCH_ONLY " != *" $name "* ]]; then
        continue
    fi
    echo "== $(basename "$script")"
    bash "$script" "$build" || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "make bench: FAILED: ${failed[*]} could not measure (see above)"
    exit 1
fi
