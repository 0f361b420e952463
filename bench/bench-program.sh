#!/usr/bin/env bash
# What the whole program costs a user: the release binary on the private display and sound server,
# its window shown and its level meter running, first idle and then recording a 1 kHz tone (started
# with its Record hotkey), against parecord recording the same source at the same fragment size,
# started together with the take and measured over the same stretch of the same run.
# For each: CPU seconds, voluntary and involuntary context switches per second (all threads) and
# peak RSS, and the ratios. Absolute times vary with what else the machine runs; the ratios are
# taken side by side and so hold across runs.
# $1: the build directory. BENCH_PROGRAM_SECONDS sets each measured stretch (default 60).
set -uo pipefail
build=${1:?build directory}
bin=$build/vorlin
rec_bin=$build/bench/vorlin_rec_bench
seconds=${BENCH_PROGRAM_SECONDS:-60}
source_name=vorlin_test_source

if [ ! -x "$bin" ] || [ ! -x "$rec_bin" ]; then
    echo "bench-program: $bin or $rec_bin is not built; skipped"
    exit 0
fi
if [ -z "${VORLIN_TEST_PULSE_SERVER:-}" ] || [ -z "${VORLIN_TEST_DISPLAY:-}" ]; then
    echo "bench-program: needs the private display and sound server (scripts/test-services.sh); skipped"
    exit 0
fi
for tool in sox paplay parecord pacat xdotool; do
    command -v "$tool" >/dev/null || { echo "bench-program: $tool is missing"; exit 1; }
done

tmp=$(mktemp -d /tmp/vorlin-bench-program.XXXXXX)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$tmp"
}
trap cleanup EXIT

fragment_ms=$("$rec_bin" --fragment-ms)
clk_tck=$(getconf CLK_TCK)

# A user's home of its own, past the first start: no source wizard or tips beside the main window.
home=$tmp/home
mkdir -p "$home/data/vorlin" "$home/config/vorlin" "$home/cache" "$home/runtime"
chmod 700 "$home/runtime"
printf '"true"\r\n' >"$home/data/vorlin/first.INI"
printf '[Options]\nShow%%20Tips%%20at%%20Startup=0\n' >"$home/config/vorlin/vorlin.ini"

sox -n -r 44100 -c 2 -b 16 "$tmp/tone.wav" synth $((2 * seconds + 60)) sine 1000 vol 0.5 || {
    echo "bench-program: sox failed"
    exit 1
}
paplay --device=vorlin_test_sink "$tmp/tone.wav" &
pids+=($!)
# Keeps the null sink rendering in sound-card-sized steps (see bench-recording.sh).
pacat --record --raw --latency-msec="$fragment_ms" --device=vorlin_test_sink.monitor >/dev/null &
pids+=($!)

env DISPLAY="$VORLIN_TEST_DISPLAY" QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$home/data" \
    XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
    "$bin" >"$tmp/vorlin.log" 2>&1 &
vorlin_pid=$!
pids+=($vorlin_pid)

for _ in $(seq 1 300); do
    [ -n "$(xdotool search --onlyvisible --pid "$vorlin_pid" 2>/dev/null)" ] && break
    kill -0 "$vorlin_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$(xdotool search --onlyvisible --pid "$vorlin_pid" 2>/dev/null)" ]; then
    echo "bench-program: Vorlin's window did not show:"
    cat "$tmp/vorlin.log"
    exit 1
fi
# The load's work (settings, meter stream, intro) is over before the idle stretch starts.
sleep 5

# One line of figures for a process: CPU ticks, voluntary and involuntary switches of all threads.
snapshot() {
    local pid=$1
    local ticks
    ticks=$(awk '{ print $14 + $15 }' /proc/"$pid"/stat 2>/dev/null) || ticks=0
    cat /proc/"$pid"/task/*/status 2>/dev/null | awk -v t="${ticks:-0}" '
        $1 == "voluntary_ctxt_switches:" { v += $2 }
        $1 == "nonvoluntary_ctxt_switches:" { n += $2 }
        END { print t, v + 0, n + 0 }'
}
peak_rss() { awk '$1 == "VmHWM:" { print $2 }' /proc/"$1"/status; }
now_ns() { date +%s%N; }
# Differences of two snapshots over a wall time: CPU s, voluntary/s, involuntary/s.
rates() {
    local a=$1 b=$2 wall=$3
    awk -v a="$a" -v b="$b" -v w="$wall" -v hz="$clk_tck" 'BEGIN {
        split(a, x, " "); split(b, y, " ");
        printf "%.3f %.1f %.1f", (y[1] - x[1]) / hz, (y[2] - x[2]) / w, (y[3] - x[3]) / w }'
}

# --- idle: window shown, meter running, no take ---
idle_a=$(snapshot "$vorlin_pid")
t0=$(now_ns)
sleep "$seconds"
idle_b=$(snapshot "$vorlin_pid")
t1=$(now_ns)
idle_wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
read -r idle_cpu idle_vol idle_invol < <(rates "$idle_a" "$idle_b" "$idle_wall")
idle_rss=$(peak_rss "$vorlin_pid")

# --- recording: Vorlin's Record hotkey and parecord, together ---
xdotool key ctrl+F3
parecord --device="$source_name" --latency-msec="$fragment_ms" --rate=44100 --channels=2 --format=s16le \
    --file-format=wav "$tmp/parecord.wav" &
pa_pid=$!
pids+=($pa_pid)
for _ in $(seq 1 100); do
    compgen -G "$home/cache/vorlin/vorlin-take-*.wav" >/dev/null && break
    sleep 0.1
done
spool=$(compgen -G "$home/cache/vorlin/vorlin-take-*.wav" | head -n1)
if [ -z "$spool" ]; then
    echo "bench-program: the Record hotkey did not start a take:"
    cat "$tmp/vorlin.log"
    exit 1
fi
# Both streams are running before the stretch starts: start-up is not what is measured.
sleep 2
v_a=$(snapshot "$vorlin_pid")
p_a=$(snapshot "$pa_pid")
t0=$(now_ns)
sleep "$seconds"
v_b=$(snapshot "$vorlin_pid")
p_b=$(snapshot "$pa_pid")
t1=$(now_ns)
v_rss=$(peak_rss "$vorlin_pid")
p_rss=$(peak_rss "$pa_pid")
rec_wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
read -r v_cpu v_vol v_invol < <(rates "$v_a" "$v_b" "$rec_wall")
read -r p_cpu p_vol p_invol < <(rates "$p_a" "$p_b" "$rec_wall")

# The take is kept on SIGTERM, as at a logout: its length shows that nothing went missing.
kill -INT "$pa_pid"
wait "$pa_pid" 2>/dev/null
kill -TERM "$vorlin_pid"
wait "$vorlin_pid" 2>/dev/null
v_audio=$(awk -v b="$(stat -c %s "$spool" 2>/dev/null || echo 44)" 'BEGIN { printf "%.1f", (b - 44) / 176400 }')
p_audio=$(sox --i -D "$tmp/parecord.wav" 2>/dev/null || echo 0)

echo "Whole program (release build, window shown, meter on): ${seconds} s stretches, 44100/16/2 from" \
    "$source_name, fragment ${fragment_ms} ms"
printf '%-22s %8s %12s %12s %12s\n' "" "cpu s" "voluntary/s" "involunt./s" "peak RSS kB"
printf '%-22s %8.3f %12.1f %12.1f %12d\n' "vorlin recording" "$v_cpu" "$v_vol" "$v_invol" "$v_rss"
printf '%-22s %8.3f %12.1f %12.1f %12d\n' "parecord recording" "$p_cpu" "$p_vol" "$p_invol" "$p_rss"
printf '%-22s %8.3f %12.1f %12.1f %12d\n' "vorlin idle" "$idle_cpu" "$idle_vol" "$idle_invol" "$idle_rss"
awk -v vc="$v_cpu" -v pc="$p_cpu" -v vv="$v_vol" -v pv="$p_vol" -v vi="$v_invol" -v pi="$p_invol" \
    -v vr="$v_rss" -v pr="$p_rss" -v ic="$idle_cpu" -v iw="$idle_wall" -v rw="$rec_wall" '
    function ratio(a, b) { return b > 0 ? a / b : 0 }
    BEGIN {
        printf "ratios vorlin/parecord recording: cpu %.2f, voluntary %.2f, involuntary %.2f, peak RSS %.2f\n",
            ratio(vc, pc), ratio(vv, pv), ratio(vi, pi), ratio(vr, pr)
        printf "ratio vorlin idle/parecord recording (cpu per second): %.2f\n", ratio(ic / iw, pc / rw)
    }'
echo "takes after the stretch: vorlin ${v_audio} s (from the Record key to its end), parecord ${p_audio} s"
