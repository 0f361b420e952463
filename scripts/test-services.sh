#!/usr/bin/env bash
# Private services for the tests: an Xvfb display and a PulseAudio daemon of their own.
#
#   scripts/test-services.sh run -- COMMAND...   start both, run COMMAND with them, stop both
#   scripts/test-services.sh start               start both, print the environment to export
#   scripts/test-services.sh stop DIR            stop the services started into DIR
#
# The sound server has a null sink `vorlin_test_sink` and a source `vorlin_test_source` remapped
# from that sink's monitor, both set as defaults: whatever a test plays into the sink can be
# recorded from the source. Nothing is left running when the command ends, fails or is interrupted.
set -euo pipefail

start_services() {
    local dir=$1
    mkdir -p "$dir/runtime" "$dir/home" "$dir/data" "$dir/config" "$dir/cache"
    chmod 700 "$dir/runtime"

    # Xvfb on the first free display from :90 on; -displayfd tells which one it took. -noreset: an X
    # server resets when its last client leaves, and a program started in that moment (the next start
    # of Vorlin in a test) cannot connect.
    local fdfile="$dir/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    local i
    for i in $(seq 1 100); do
        [ -s "$fdfile" ] && break
        sleep 0.1
    done
    [ -s "$fdfile" ] || { echo "test-services: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; return 1; }
    local display=":$(head -n1 "$fdfile")"

    cat >"$dir/default.pa" <<PA
load-module module-native-protocol-unix socket=$dir/runtime/pulse-native auth-anonymous=1
load-module module-null-sink sink_name=vorlin_test_sink sink_properties=device.description=VorlinTestSink
load-module module-remap-source source_name=vorlin_test_source master=vorlin_test_sink.monitor source_properties=device.description=VorlinTestSource
set-default-sink vorlin_test_sink
set-default-source vorlin_test_source
PA
    XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir/home" \
        pulseaudio -n -F "$dir/default.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --disallow-exit=yes --log-target=file:"$dir/pulse.log" >/dev/null 2>&1 &
    echo $! >"$dir/pulse.pid"
    local server="unix:$dir/runtime/pulse-native"
    for i in $(seq 1 100); do
        PULSE_SERVER=$server pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    PULSE_SERVER=$server pactl info >/dev/null 2>&1 ||
        { echo "test-services: PulseAudio did not start" >&2; cat "$dir/pulse.log" >&2 || true; return 1; }

    # A null sink with nobody listening renders ahead of the clock in large steps, and its first
    # stream after the start shifts its timing by about a second: a recording started then comes up
    # short of the wall time. A quiet listener and half a second of silence played once make it
    # run in real time, as a sound card does.
    PULSE_SERVER=$server pacat -r --raw --latency-msec=20 -d vorlin_test_source >/dev/null 2>&1 &
    echo $! >"$dir/listener.pid"
    head -c 44100 /dev/zero |
        PULSE_SERVER=$server pacat -p --raw --rate=44100 --channels=1 --format=s16le -d vorlin_test_sink \
            >/dev/null 2>&1 || true

    cat >"$dir/env" <<ENV
export DISPLAY=$display
export PULSE_SERVER=$server
export VORLIN_TEST_DISPLAY=$display
export VORLIN_TEST_PULSE_SERVER=$server
export XDG_DATA_HOME=$dir/data
export XDG_CONFIG_HOME=$dir/config
export XDG_CACHE_HOME=$dir/cache
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ENV
}

stop_services() {
    local dir=$1 f pid
    for f in listener pulse xvfb; do
        if [ -f "$dir/$f.pid" ]; then
            pid=$(cat "$dir/$f.pid")
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
            kill -9 "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$dir"
}

cmd=${1:-}
case "$cmd" in
run)
    shift
    [ "${1:-}" = "--" ] && shift
    dir=$(mktemp -d /tmp/vorlin-services.XXXXXX)
    trap 'stop_services "$dir"' EXIT
    trap 'exit 130' INT TERM
    start_services "$dir"
    # shellcheck disable=SC1091
    source "$dir/env"
    echo "test-services: display $DISPLAY, sound server $PULSE_SERVER"
    set +e
    "$@"
    rc=$?
    set -e
    exit $rc
    ;;
start)
    dir=$(mktemp -d /tmp/vorlin-services.XXXXXX)
    start_services "$dir" || { stop_services "$dir"; exit 1; }
    cat "$dir/env"
    echo "# stop with: $0 stop $dir"
    ;;
stop)
    stop_services "${2:?directory}"
    ;;
*)
    echo "usage: $0 run -- COMMAND... | start | stop DIR" >&2
    exit 2
    ;;
esac
