#!/usr/bin/env bash
# What the whole program costs a user: the release binary on the private display and sound server,
# meter on, in the four states a user leaves it in, against parecord recording the same source at
# the same fragment size, started together with the take and measured over the same stretches:
#   hidden idle      the window unmapped (what a window manager does when it is minimized), no take
#   recording hidden the Record hotkey pressed while it is hidden
#   recording shown  the window mapped again, still recording
#   shown idle       the take stopped with the Stop hotkey, window shown
#   pre-roll hidden  a new Vorlin keeping 5 s of pre-roll, hidden, no take (an addition's cost)
#   sound armed hidden  a new Vorlin waiting for sound (vorlin --record-on-sound), hidden, its threshold
#                    above the tone so that no take starts (an addition's cost)
# Each on two servers: beside the test services' 20 ms listener on the source (which makes the
# server deliver in small steps to every client), and quiet (that listener stopped, as on a desktop
# where nothing else records).
# For each stretch: CPU seconds per minute and voluntary switches (wakeups) per second of all
# threads, and the ratios to parecord recording in the same run. Absolute figures vary with what
# else the machine runs; the ratios are taken side by side. Goals are figures, not tests: the
# benchmark fails only when a measurement is missing.
# $1: the build directory. BENCH_PROGRAM_SECONDS sets each measured stretch (default 60).
set -uo pipefail
build=${1:?build directory}
bin=$build/vorlin
rec_bin=$build/bench/vorlin_rec_bench
seconds=${BENCH_PROGRAM_SECONDS:-60}
source_name=vorlin_test_source

if [ ! -x "$bin" ] || [ ! -x "$rec_bin" ]; then
    echo "bench-program: $bin or $rec_bin is not built"
    exit 1
fi
if [ -z "${VORLIN_TEST_PULSE_SERVER:-}" ] || [ -z "${VORLIN_TEST_DISPLAY:-}" ]; then
    echo "bench-program: needs the private display and sound server (scripts/test-services.sh)"
    exit 1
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
missing=()

sox -n -r 44100 -c 2 -b 16 "$tmp/tone.wav" synth $((8 * seconds + 120)) sine 1000 vol 0.5 || {
    echo "bench-program: sox failed"
    exit 1
}
paplay --device=vorlin_test_sink "$tmp/tone.wav" &
pids+=($!)

# One line of figures for a process: CPU ticks, voluntary and involuntary switches of all threads.
snapshot() {
    local pid=$1
    local ticks
    ticks=$(awk '{ print $14 + $15 }' /proc/"$pid"/stat 2>/dev/null) || return 1
    [ -n "$ticks" ] || return 1
    cat /proc/"$pid"/task/*/status 2>/dev/null | awk -v t="$ticks" '
        $1 == "voluntary_ctxt_switches:" { v += $2 }
        $1 == "nonvoluntary_ctxt_switches:" { n += $2 }
        END { print t, v + 0, n + 0 }'
}
now_ns() { date +%s%N; }
# Differences of two snapshots over a wall time: CPU s per minute, voluntary/s, involuntary/s.
rates() {
    local a=$1 b=$2 wall=$3
    awk -v a="$a" -v b="$b" -v w="$wall" -v hz="$clk_tck" 'BEGIN {
        split(a, x, " "); split(b, y, " ");
        printf "%.3f %.1f %.1f", (y[1] - x[1]) / hz * 60 / w, (y[2] - x[2]) / w, (y[3] - x[3]) / w }'
}
visible_window() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n1; }

# measure NAME PID [PID2]: one stretch; sets result[NAME] (and result[NAME.parecord]).
declare -A result
measure() {
    local name=$1 pid=$2 pid2=${3:-} a b a2='' b2='' t0 t1 wall
    a=$(snapshot "$pid") || a=''
    [ -n "$pid2" ] && { a2=$(snapshot "$pid2") || a2=''; }
    t0=$(now_ns)
    sleep "$seconds"
    b=$(snapshot "$pid") || b=''
    [ -n "$pid2" ] && { b2=$(snapshot "$pid2") || b2=''; }
    t1=$(now_ns)
    wall=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
    if [ -n "$a" ] && [ -n "$b" ]; then
        result[$name]=$(rates "$a" "$b" "$wall")
    else
        missing+=("$name")
    fi
    if [ -n "$pid2" ]; then
        if [ -n "$a2" ] && [ -n "$b2" ]; then
            result[$name.parecord]=$(rates "$a2" "$b2" "$wall")
        else
            missing+=("$name.parecord")
        fi
    fi
}

# start_vorlin HOME LOG [ARGUMENT...]: starts Vorlin in that user home and waits for its window; sets
# vorlin_pid and wid, or says why not (its log) and fails.
start_vorlin() {
    local home=$1 log=$2
    shift 2
    env DISPLAY="$VORLIN_TEST_DISPLAY" QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$home/data" \
        XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" \
        "$bin" "$@" >"$log" 2>&1 &
    vorlin_pid=$!
    pids+=($vorlin_pid)
    wid=''
    for _ in $(seq 1 300); do
        wid=$(visible_window "$vorlin_pid")
        [ -n "$wid" ] && return 0
        kill -0 "$vorlin_pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "bench-program: Vorlin's window did not show:"
    cat "$log"
    kill "$vorlin_pid" 2>/dev/null
    return 1
}

# run_server LABEL: the six states with a fresh Vorlin and a fresh user home.
run_server() {
    local label=$1 home=$tmp/home-$1 vorlin_pid pa_pid spool wid
    mkdir -p "$home/data/vorlin" "$home/config/vorlin" "$home/cache" "$home/runtime"
    chmod 700 "$home/runtime"
    # Past the first start: no source wizard or tips beside the main window.
    printf '"true"\r\n' >"$home/data/vorlin/first.INI"
    printf '[Options]\nShow%%20Tips%%20at%%20Startup=0\n' >"$home/config/vorlin/vorlin.ini"
    start_vorlin "$home" "$tmp/vorlin-$label.log" || { missing+=("$label: all states"); return; }
    # The load's work (settings, meter stream, intro) is over before the first stretch starts.
    sleep 5
    xdotool windowunmap --sync "$wid"
    sleep 2
    measure "$label.hidden idle" "$vorlin_pid"

    # --- recording: Vorlin's Record hotkey and parecord, together ---
    xdotool key ctrl+F3
    parecord --device="$source_name" --latency-msec="$fragment_ms" --rate=44100 --channels=2 --format=s16le \
        --file-format=wav "$tmp/parecord-$label.wav" &
    pa_pid=$!
    pids+=($pa_pid)
    spool=''
    for _ in $(seq 1 100); do
        spool=$(compgen -G "$home/cache/vorlin/vorlin-take-*.wav" | head -n1)
        [ -n "$spool" ] && break
        sleep 0.1
    done
    if [ -z "$spool" ]; then
        echo "bench-program ($label): the Record hotkey did not start a take:"
        cat "$tmp/vorlin-$label.log"
        missing+=("$label: recording")
    else
        # Both streams are running before the stretch starts: start-up is not what is measured.
        sleep 2
        measure "$label.recording hidden" "$vorlin_pid" "$pa_pid"
        xdotool windowmap --sync "$wid"
        sleep 2
        measure "$label.recording shown" "$vorlin_pid" "$pa_pid"
    fi
    kill -INT "$pa_pid" 2>/dev/null
    wait "$pa_pid" 2>/dev/null
    if [ -n "$spool" ]; then
        xdotool key ctrl+F4
        v_audio[$label]=$(awk -v b="$(stat -c %s "$spool" 2>/dev/null || echo 44)" \
            'BEGIN { printf "%.1f", (b - 44) / 176400 }')
        p_audio[$label]=$(sox --i -D "$tmp/parecord-$label.wav" 2>/dev/null || echo 0)
        sleep 3
    else
        xdotool windowmap --sync "$wid"
        sleep 2
    fi
    measure "$label.shown idle" "$vorlin_pid"
    kill -TERM "$vorlin_pid"
    wait "$vorlin_pid" 2>/dev/null

    # The take the first Vorlin left in the cache would be offered back in a window (and a command
    # is refused while a window waits for an answer): the stretches that follow start without it.
    rm -f "$home"/cache/vorlin/vorlin-take-*

    # --- hidden, keeping 5 s of pre-roll: a capture runs for it while nothing records ---
    printf '[Options]\nShow%%20Tips%%20at%%20Startup=0\n[Recording]\nPreRollSeconds=5\n' \
        >"$home/config/vorlin/vorlin.ini"
    start_vorlin "$home" "$tmp/vorlin-$label-preroll.log" || { missing+=("$label: pre-roll hidden"); return; }
    sleep 5
    xdotool windowunmap --sync "$wid"
    sleep 2
    measure "$label.pre-roll hidden" "$vorlin_pid"
    kill -TERM "$vorlin_pid"
    wait "$vorlin_pid" 2>/dev/null

    # --- hidden, waiting for sound: the capture listens, the tone stays under the threshold ---
    printf '[Options]\nShow%%20Tips%%20at%%20Startup=0\n[Recording]\nSoundThresholdDb=-1\n' \
        >"$home/config/vorlin/vorlin.ini"
    start_vorlin "$home" "$tmp/vorlin-$label-sound.log" --record-on-sound ||
        { missing+=("$label: sound armed hidden"); return; }
    sleep 5
    xdotool windowunmap --sync "$wid"
    sleep 2
    measure "$label.sound armed hidden" "$vorlin_pid"
    # A take that started would make it a recording's cost, not the waiting's.
    if grep -q '^vorlin: ' "$tmp/vorlin-$label-sound.log"; then
        echo "bench-program ($label): Record On Sound was refused:"
        cat "$tmp/vorlin-$label-sound.log"
        unset "result[$label.sound armed hidden]"
        missing+=("$label: sound armed hidden")
    elif compgen -G "$home/cache/vorlin/vorlin-take-*.wav" >/dev/null; then
        echo "bench-program ($label): a take started while waiting for sound"
        unset "result[$label.sound armed hidden]"
        missing+=("$label: sound armed hidden")
    fi
    kill -TERM "$vorlin_pid"
    wait "$vorlin_pid" 2>/dev/null
}

declare -A v_audio p_audio
# Beside the listener first: the quiet server needs it stopped, and it stays stopped.
keeper_pid=''
pacat --record --raw --latency-msec="$fragment_ms" --device=vorlin_test_sink.monitor >/dev/null &
keeper_pid=$!
pids+=($keeper_pid)
run_server listener
kill "$keeper_pid" 2>/dev/null
wait "$keeper_pid" 2>/dev/null
listener_file=${VORLIN_TEST_LISTENER_PID_FILE:-}
if [ -n "$listener_file" ] && [ -f "$listener_file" ] && kill "$(cat "$listener_file")" 2>/dev/null; then
    sleep 1
    run_server quiet
else
    echo "bench-program: the services' listener could not be stopped (VORLIN_TEST_LISTENER_PID_FILE)"
    missing+=("quiet: all states")
fi

echo "Whole program (release build, meter on): ${seconds} s stretches, 44100/16/2 from $source_name," \
    "fragment ${fragment_ms} ms; CPU in s per minute, wakeups = voluntary switches per second, all threads"
printf '%-10s %-18s %9s %10s %9s %10s %9s %10s\n' "server" "state" "cpu s/min" "wakeups/s" \
    "parecord" "wakeups/s" "cpu ratio" "wake ratio"
for label in listener quiet; do
    # The reference: parecord over the two recording stretches of the same run.
    ref=''
    for state in "recording hidden" "recording shown"; do
        [ -n "${result[$label.$state.parecord]:-}" ] && ref="$ref ${result[$label.$state.parecord]}"
    done
    read -r ref_cpu ref_wake < <(echo "$ref" | awk '{ n = NF / 3; for (i = 0; i < n; i++) { c += $(3 * i + 1); w += $(3 * i + 2) }
        if (n > 0) printf "%.3f %.1f\n", c / n, w / n; else print "0 0" }')
    for state in "hidden idle" "shown idle" "recording shown" "recording hidden" "pre-roll hidden" \
        "sound armed hidden"; do
        key="$label.$state"
        if [ -z "${result[$key]:-}" ]; then
            printf '%-10s %-18s %s\n' "$label" "$state" "MISSING"
            continue
        fi
        read -r cpu wake _ <<<"${result[$key]}"
        if [ -n "${result[$key.parecord]:-}" ]; then
            read -r pcpu pwake _ <<<"${result[$key.parecord]}"
        else
            pcpu=$ref_cpu
            pwake=$ref_wake
        fi
        awk -v l="$label" -v s="$state" -v c="$cpu" -v w="$wake" -v pc="$pcpu" -v pw="$pwake" 'BEGIN {
            printf "%-10s %-18s %9.3f %10.1f %9.3f %10.1f %9.2f %10.2f\n", l, s, c, w, pc, pw,
                (pc > 0 ? c / pc : 0), (pw > 0 ? w / pw : 0) }'
    done
    echo "$label: takes after the stretches: vorlin ${v_audio[$label]:-?} s, parecord ${p_audio[$label]:-?} s"
done
echo "(idle rows compare with parecord's mean over the two recording stretches of the same server)"
if [ ${#missing[@]} -gt 0 ]; then
    printf 'bench-program: FAILED: measurements missing: %s\n' "$(IFS=,; echo "${missing[*]}")"
    exit 1
fi
