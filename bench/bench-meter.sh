#!/usr/bin/env bash
# The input level meter's cost while a tone plays into the private test sink: time per 21 ms
# meter tick on the UI thread, longest gap between ticks, and CPU time per minute.
# $1: the build directory. BENCH_METER_SECONDS shortens the measured run (default 60).
set -uo pipefail
build=${1:?build directory}
bin=$build/bench/bench_meter
seconds=${BENCH_METER_SECONDS:-60}
baseline=${BENCH_METER_BASELINE_SECONDS:-15}

if [ ! -x "$bin" ]; then
    echo "bench-meter: $bin is not built; skipped"
    exit 0
fi
if [ -z "${VORLIN_TEST_PULSE_SERVER:-}" ]; then
    echo "bench-meter: needs the private sound server (scripts/test-services.sh); skipped"
    exit 0
fi

tmp=$(mktemp -d /tmp/vorlin-bench-meter.XXXXXX)
player=
cleanup() {
    [ -n "$player" ] && kill "$player" 2>/dev/null
    [ -n "$player" ] && wait "$player" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT

# A half-scale sine long enough for the whole run, so the meter reads real sound throughout.
sox -n -r 44100 -c 2 -b 16 "$tmp/tone.wav" synth $((seconds + baseline + 20)) sine 440 vol 0.5 || {
    echo "bench-meter: sox failed"
    exit 1
}
paplay --device=vorlin_test_sink "$tmp/tone.wav" &
player=$!

QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$bin" "$seconds" "$baseline"
