#!/usr/bin/env bash
# Private services for the tests: a display server and a sound server of their own. The display is
# an Xvfb X server, or in the Wayland mode a headless weston compositor (and then no X display at
# all); the sound server is the classic PulseAudio daemon or PipeWire with its PulseAudio server
# (pipewire-pulse).
#
#   scripts/test-services.sh [--server KIND] [--display D] run -- COMMAND...   start, run COMMAND, stop
#   scripts/test-services.sh [--server KIND] [--display D] start               start, print the environment
#   scripts/test-services.sh stop DIR                            stop the services started into DIR
#
# KIND is pulseaudio (the default) or pipewire; the environment variable VORLIN_SOUND_SERVER
# chooses it too. The tests learn which one runs from VORLIN_TEST_SOUND_SERVER.
#
# D is x11 (the default) or wayland; VORLIN_DISPLAY_SERVER chooses it too. On X11 the tests find the
# display in VORLIN_TEST_DISPLAY; on Wayland the compositor's socket in VORLIN_TEST_WAYLAND_DISPLAY
# and its runtime folder (for weston-screenshooter) in VORLIN_TEST_WAYLAND_RUNTIME_DIR. Its
# desktop is plain magenta, a colour that no window of the program shows, so that a screenshot
# tells where a window lets the desktop through.
#
# The sound server has a null sink `vorlin_test_sink` and a source `vorlin_test_source` remapped
# from that sink's monitor, both set as defaults: whatever a test plays into the sink can be
# recorded from the source. Nothing is left running when the command ends, fails or is interrupted.
#
# A private D-Bus session bus (DBUS_SESSION_BUS_ADDRESS, VORLIN_TEST_SESSION_BUS) keeps the tests
# away from the desktop of whoever runs them: only the fakes a test starts on it answer there.
set -euo pipefail

server_kind=${VORLIN_SOUND_SERVER:-pulseaudio}
display_kind=${VORLIN_DISPLAY_SERVER:-x11}
server= # the sound server's address, once started
pwenv=() # (PipeWire) the environment its programs run in

# Starts a program in the background with its output in a log, and notes its pid for the stop.
spawn() {
    local dir=$1 name=$2
    shift 2
    "$@" >"$dir/$name.log" 2>&1 &
    echo $! >"$dir/$name.pid"
    echo "$name" >>"$dir/started"
}

start_pulseaudio() {
    local dir=$1
    cat >"$dir/default.pa" <<PA
load-module module-native-protocol-unix socket=$dir/runtime/pulse-native auth-anonymous=1
load-module module-null-sink sink_name=vorlin_test_sink sink_properties=device.description=VorlinTestSink
load-module module-remap-source source_name=vorlin_test_source master=vorlin_test_sink.monitor source_properties=device.description=VorlinTestSource
set-default-sink vorlin_test_sink
set-default-source vorlin_test_source
PA
    spawn "$dir" pulse env XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir/home" \
        pulseaudio -n -F "$dir/default.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
        --disallow-exit=yes --log-target=stderr
    server="unix:$dir/runtime/pulse-native"
}

start_pipewire() {
    local dir=$1
    # Everything of this PipeWire lives under dir: its sockets, the session manager's settings and
    # state, and a D-Bus session bus of its own (the session manager and the PulseAudio server want
    # one). Device monitors stay off: the tests need no sound card, and must not take the user's.
    mkdir -p "$dir/pwconfig/wireplumber/main.lua.d" "$dir/pwconfig/wireplumber/bluetooth.lua.d"
    cat >"$dir/pwconfig/wireplumber/main.lua.d/60-vorlin-test.lua" <<LUA
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
LUA
    echo "bluez_monitor.enabled = false" >"$dir/pwconfig/wireplumber/bluetooth.lua.d/60-vorlin-test.lua"
    local bus="unix:path=$dir/runtime/bus"
    pwenv=(env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$dir/runtime"
        PIPEWIRE_RUNTIME_DIR="$dir/runtime" HOME="$dir/home" XDG_CONFIG_HOME="$dir/pwconfig"
        XDG_STATE_HOME="$dir/pwstate" DBUS_SESSION_BUS_ADDRESS="$bus")
    spawn "$dir" dbus "${pwenv[@]}" dbus-daemon --session --nofork --nopidfile --address="$bus"
    for _ in $(seq 1 50); do
        [ -S "$dir/runtime/bus" ] && break
        sleep 0.1
    done
    spawn "$dir" pipewire "${pwenv[@]}" pipewire
    for _ in $(seq 1 50); do
        [ -S "$dir/runtime/pipewire-0" ] && break
        sleep 0.1
    done
    spawn "$dir" wireplumber "${pwenv[@]}" wireplumber
    spawn "$dir" pipewire-pulse "${pwenv[@]}" pipewire-pulse
    server="unix:$dir/runtime/pulse/native"
}

# The private session bus. It activates no services: a name is there only if a test put it there.
start_session_bus() {
    local dir=$1
    local socket="$dir/runtime/session-bus"
    cat >"$dir/session-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$dir/session-bus.conf" --nofork --nopidfile >"$dir/session-bus.log" 2>&1 &
    echo $! >"$dir/session-bus.pid"
    for _ in $(seq 1 100); do
        [ -S "$socket" ] && break
        sleep 0.1
    done
    [ -S "$socket" ] || { echo "test-services: the session bus did not start" >&2; cat "$dir/session-bus.log" >&2; return 1; }
    cat >>"$dir/env" <<ENV
export DBUS_SESSION_BUS_ADDRESS=unix:path=$socket
export VORLIN_TEST_SESSION_BUS=unix:path=$socket
ENV
}

stop_session_bus() {
    local dir=$1 pid
    [ -f "$dir/session-bus.pid" ] || return 0
    pid=$(cat "$dir/session-bus.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
}

# Headless weston with a runtime folder of its own; --debug allows weston-screenshooter. The shell
# neither locks nor blanks the output, and shows no panel over the windows.
start_weston() {
    local dir=$1
    mkdir -p "$dir/wayland"
    chmod 700 "$dir/wayland"
    cat >"$dir/weston.ini" <<INI
[core]
idle-time=0

[shell]
panel-position=none
background-color=0xffff00ff
locking=false
INI
    spawn "$dir" weston env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$dir/wayland" \
        weston --backend=headless-backend.so --socket=vorlin-test --use-pixman --width=1280 --height=1024 \
        --config="$dir/weston.ini" --debug
    for _ in $(seq 1 100); do
        [ -S "$dir/wayland/vorlin-test" ] && break
        sleep 0.1
    done
    [ -S "$dir/wayland/vorlin-test" ] || { echo "test-services: weston did not start" >&2; cat "$dir/weston.log" >&2; return 1; }
}

# Sets the caller's display to the one Xvfb took.
start_xvfb() {
    local dir=$1
    # Xvfb on the first free display from :90 on; -displayfd tells which one it took. -noreset: an X
    # server resets when its last client leaves, and a program started in that moment (the next start
    # of Vorlin in a test) cannot connect.
    local fdfile="$dir/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" >"$dir/xvfb.log" 2>&1 &
    echo $! >"$dir/xvfb.pid"
    echo xvfb >>"$dir/started"
    for _ in $(seq 1 100); do
        [ -s "$fdfile" ] && break
        sleep 0.1
    done
    [ -s "$fdfile" ] || { echo "test-services: Xvfb did not start" >&2; cat "$dir/xvfb.log" >&2; return 1; }
    display=":$(head -n1 "$fdfile")"
}

start_services() {
    local dir=$1 display=
    mkdir -p "$dir/runtime" "$dir/home" "$dir/data" "$dir/config" "$dir/cache"
    chmod 700 "$dir/runtime"
    : >"$dir/started"

    case "$display_kind" in
    x11) start_xvfb "$dir" ;;
    wayland) start_weston "$dir" ;;
    *)
        echo "test-services: unknown display server '$display_kind' (x11 or wayland)" >&2
        return 1
        ;;
    esac

    case "$server_kind" in
    pulseaudio) start_pulseaudio "$dir" ;;
    pipewire) start_pipewire "$dir" ;;
    *)
        echo "test-services: unknown sound server '$server_kind' (pulseaudio or pipewire)" >&2
        return 1
        ;;
    esac
    for _ in $(seq 1 100); do
        PULSE_SERVER=$server pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    if ! PULSE_SERVER=$server pactl info >/dev/null 2>&1; then
        echo "test-services: the $server_kind sound server did not start" >&2
        tail -n 20 "$dir"/*.log >&2 || true
        return 1
    fi

    if [ "$server_kind" = pipewire ]; then
        # Quanta of at least 21 ms, as PipeWire itself sets on virtual machines: a CI machine's
        # few shared cores schedule as unevenly, and a graph that misses its turn drops audio.
        "${pwenv[@]}" pw-metadata -n settings 0 clock.min-quantum 1024 >/dev/null
        # pipewire-pulse reads no startup script: the same sink and source, loaded as a user would.
        local p=(env PULSE_SERVER="$server" pactl)
        "${p[@]}" load-module module-null-sink sink_name=vorlin_test_sink \
            sink_properties=device.description=VorlinTestSink >/dev/null
        "${p[@]}" load-module module-remap-source source_name=vorlin_test_source \
            master=vorlin_test_sink.monitor source_properties=device.description=VorlinTestSource >/dev/null
        # The session manager picks up new devices on its own time; the defaults are set once it has.
        for _ in $(seq 1 50); do
            "${p[@]}" set-default-sink vorlin_test_sink 2>/dev/null &&
                "${p[@]}" set-default-source vorlin_test_source 2>/dev/null &&
                "${p[@]}" info | grep -q '^Default Source: vorlin_test_source$' &&
                "${p[@]}" info | grep -q '^Default Sink: vorlin_test_sink$' && break
            sleep 0.1
        done
        "${p[@]}" info | grep -q '^Default Source: vorlin_test_source$' ||
            { echo "test-services: PipeWire did not take the test source as default" >&2; return 1; }
    fi

    # A null sink with nobody listening renders ahead of the clock in large steps, and its first
    # stream after the start shifts its timing by about a second: a recording started then comes up
    # short of the wall time. A quiet listener and half a second of silence played once make it
    # run in real time, as a sound card does.
    PULSE_SERVER=$server pacat -r --raw --latency-msec=20 -d vorlin_test_source >/dev/null 2>&1 &
    echo $! >"$dir/listener.pid"
    echo listener >>"$dir/started"
    head -c 44100 /dev/zero |
        PULSE_SERVER=$server pacat -p --raw --rate=44100 --channels=1 --format=s16le -d vorlin_test_sink \
            >/dev/null 2>&1 || true

    # Only the private display server: nothing reaches the desktop of whoever runs the tests.
    if [ "$display_kind" = wayland ]; then
        cat >"$dir/env" <<ENV
unset DISPLAY
export WAYLAND_DISPLAY=$dir/wayland/vorlin-test
export VORLIN_TEST_WAYLAND_DISPLAY=$dir/wayland/vorlin-test
export VORLIN_TEST_WAYLAND_RUNTIME_DIR=$dir/wayland
ENV
    else
        cat >"$dir/env" <<ENV
unset WAYLAND_DISPLAY
export DISPLAY=$display
export VORLIN_TEST_DISPLAY=$display
ENV
    fi
    cat >>"$dir/env" <<ENV
export PULSE_SERVER=$server
export VORLIN_TEST_PULSE_SERVER=$server
export VORLIN_TEST_SOUND_SERVER=$server_kind
export VORLIN_TEST_LISTENER_PID_FILE=$dir/listener.pid
export XDG_DATA_HOME=$dir/data
export XDG_CONFIG_HOME=$dir/config
export XDG_CACHE_HOME=$dir/cache
export XDG_MUSIC_DIR=$dir/music
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ENV
    if [ "$server_kind" = pipewire ]; then
        # For tests that start a PulseAudio server of their own on this PipeWire.
        cat >>"$dir/env" <<ENV
export PIPEWIRE_RUNTIME_DIR=$dir/runtime
export VORLIN_TEST_DBUS_SESSION_BUS_ADDRESS=unix:path=$dir/runtime/bus
ENV
    fi
    start_session_bus "$dir"
}

stop_services() {
    local dir=$1 name pid
    stop_session_bus "$dir"
    [ -f "$dir/started" ] || { rm -rf "$dir"; return 0; }
    # Last started, first stopped: clients before the servers they talk to.
    for name in $(tac "$dir/started"); do
        [ -f "$dir/$name.pid" ] || continue
        pid=$(cat "$dir/$name.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$dir"
}

while [ $# -gt 0 ]; do
    case "$1" in
    --server) server_kind=${2:?"--server needs pulseaudio or pipewire"}; shift 2 ;;
    --server=*) server_kind=${1#--server=}; shift ;;
    --display) display_kind=${2:?"--display needs x11 or wayland"}; shift 2 ;;
    --display=*) display_kind=${1#--display=}; shift ;;
    *) break ;;
    esac
done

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
    echo "test-services: display ${DISPLAY:-$WAYLAND_DISPLAY}, $server_kind sound server $PULSE_SERVER"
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
    echo "usage: $0 [--server pulseaudio|pipewire] [--display x11|wayland] run -- COMMAND... | start | stop DIR" >&2
    exit 2
    ;;
esac
