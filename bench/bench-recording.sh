#!/usr/bin/env bash
# What a recording minute costs: Vorlin's waveaudio device (through bench/vorlin_rec_bench, which
# sends the recorder's command strings) against parecord, both recording the same 1 kHz tone from
# the same source at the same fragment size, side by side in one run. Then the device's peak
# memory for a 10 s and a 60 s take (flat is the goal).
# $1: the build directory. BENCH_RECORDING_SECONDS shortens the long take (default 60).
set -uo pipefail
build=${1:?build directory}
bin=$build/bench/vorlin_rec_bench
seconds=${BENCH_RECORDING_SECONDS:-60}
short=10
source_name=vorlin_test_source

if [ ! -x "$bin" ]; then
    echo "bench-recording: $bin is not built; skipped"
    exit 0
fi
if [ -z "${VORLIN_TEST_PULSE_SERVER:-}" ]; then
    echo "bench-recording: needs the private sound server (scripts/test-services.sh); skipped"
    exit 0
fi
for tool in sox paplay parecord pacat; do
    command -v "$tool" >/dev/null || { echo "bench-recording: $tool is missing"; exit 1; }
done

tmp=$(mktemp -d /tmp/vorlin-bench-recording.XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$tmp"
}
trap cleanup EXIT

fragment_ms=$("$bin" --fragment-ms)
clk_tck=$(getconf CLK_TCK)

# A tone long enough for everything below.
sox -n -r 44100 -c 2 -b 16 "$tmp/tone.wav" synth $((seconds + short + 30)) sine 1000 vol 0.5 || {
    echo "bench-recording: sox failed"
    exit 1
}
paplay --device=vorlin_test_sink "$tmp/tone.wav" &
pids+=($!)
# A null sink renders far ahead of time while only a player with a large buffer listens, and a
# recorder that joins then waits for its first audio. A small-fragment listener keeps it rendering
# in sound-card-sized steps for both recorders alike.
pacat --record --raw --latency-msec="$fragment_ms" --device=vorlin_test_sink.monitor >/dev/null &
pids+=($!)
sleep 3

# Sums a field of /proc/PID/task/*/status over all threads of a process.
thread_sum() {
    local pid=$1 key=$2
    cat /proc/"$pid"/task/*/status 2>/dev/null | awk -v k="$key:" '$1 == k { s += $2 } END { print s + 0 }'
}
field() { awk -v k="$2:" '$1 == k { print $2 }' "$1"; }

# --- the long take, both recorders at once ---
"$bin" --seconds "$seconds" --poll-ms 0 --source "$source_name" --out "$tmp/vorlin.wav" >"$tmp/vorlin.txt" 2>"$tmp/vorlin.err" &
vorlin_pid=$!
pids+=($vorlin_pid)
start_ns=$(date +%s%N)
parecord --device="$source_name" --latency-msec="$fragment_ms" --rate=44100 --channels=2 --format=s16le \
    --file-format=wav "$tmp/parecord.wav" &
pa_pid=$!
pids+=($pa_pid)
sleep "$seconds"
# parecord's figures, read just before it is stopped.
read -r pa_utime pa_stime < <(awk '{ print $14, $15 }' /proc/"$pa_pid"/stat)
pa_switches=$(thread_sum "$pa_pid" voluntary_ctxt_switches)
pa_hwm=$(awk '$1 == "VmHWM:" { print $2 }' /proc/"$pa_pid"/status)
kill -INT "$pa_pid"
end_ns=$(date +%s%N)
wait "$pa_pid" 2>/dev/null
wait "$vorlin_pid" || { echo "bench-recording: the harness failed:"; cat "$tmp/vorlin.err"; exit 1; }

pa_wall=$(awk -v a="$start_ns" -v b="$end_ns" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
pa_cpu=$(awk -v u="$pa_utime" -v s="$pa_stime" -v t="$clk_tck" 'BEGIN { printf "%.3f", (u + s) / t }')
pa_bytes=$(sox --i -s "$tmp/parecord.wav" 2>/dev/null | awk '{ print $1 * 4 }')
pa_audio=$(awk -v b="${pa_bytes:-0}" 'BEGIN { printf "%.3f", b / 176400 }')

v_wall=$(field "$tmp/vorlin.txt" wall_seconds)
v_audio=$(field "$tmp/vorlin.txt" audio_seconds)
v_cpu=$(field "$tmp/vorlin.txt" cpu_seconds)
v_switches=$(field "$tmp/vorlin.txt" voluntary_switches)
v_hwm=$(field "$tmp/vorlin.txt" peak_rss_kb)
v_lost=$(field "$tmp/vorlin.txt" lost_frames)
v_save=$(field "$tmp/vorlin.txt" save_seconds)

echo "Recording ${seconds} s of a 1 kHz tone at 44100/16/2 from $source_name, fragment ${fragment_ms} ms"
printf '%-10s %10s %12s %12s %12s %12s %16s\n' "" "cpu s" "wakeups/s" "peak RSS kB" "audio s" "wall s" "lost"
awk -v c="$v_cpu" -v w="$v_switches" -v h="$v_hwm" -v a="$v_audio" -v t="$v_wall" -v l="$v_lost" 'BEGIN {
    printf "%-10s %10.3f %12.1f %12d %12.3f %12.3f %10d frames\n", "vorlin", c, w / t, h, a, t, l }'
awk -v c="$pa_cpu" -v w="$pa_switches" -v h="$pa_hwm" -v a="$pa_audio" -v t="$pa_wall" 'BEGIN {
    printf "%-10s %10.3f %12.1f %12d %12.3f %12.3f %12.3f s short\n", "parecord", c, w / t, h, a, t, t - a }'
echo "vorlin's lost frames are the device's own count; parecord's shortfall is its wall time (process"
echo "start to SIGINT) minus the audio in its file, which includes its start-up."
awk -v vc="$v_cpu" -v pc="$pa_cpu" -v vw="$v_switches" -v pw="$pa_switches" -v vt="$v_wall" -v pt="$pa_wall" \
    -v vh="$v_hwm" -v ph="$pa_hwm" 'BEGIN {
    printf "ratios vorlin/parecord: cpu %.2f, wakeups %.2f, peak RSS %.2f\n",
        (pc > 0 ? vc / pc : 0), (pw > 0 ? (vw / vt) / (pw / pt) : 0), (ph > 0 ? vh / ph : 0) }'
echo "vorlin: saving the ${seconds} s take took ${v_save} s"

# --- memory against take length ---
"$bin" --seconds "$short" --poll-ms 0 --source "$source_name" --out "$tmp/short.wav" >"$tmp/short.txt" 2>"$tmp/short.err" ||
    { echo "bench-recording: the harness failed:"; cat "$tmp/short.err"; exit 1; }
echo "vorlin peak RSS: ${short} s take $(field "$tmp/short.txt" peak_rss_kb) kB, ${seconds} s take ${v_hwm} kB"
