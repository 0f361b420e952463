#!/usr/bin/env bash
# Makes the pictures of the source wizard's screenshot windows (resources/screenshots/*.png):
# Vorlin's main window with its meter moving, and the mixer (pavucontrol) on its input tab, set up
# for a microphone and for the sound of an output. Run it again when the look of either changes.
#
#   scripts/make-screenshots.sh [VORLIN_BINARY] [OUTPUT_DIR]
#
# It runs itself under scripts/test-services.sh (a private X server and sound server), gives the
# sound server a plausible set of devices (an output "Built-in Audio Analog Stereo" and a
# microphone that hears it) and plays a chime so that the levels move. Needs xdotool, xwininfo,
# ImageMagick (import, convert), sox and pavucontrol.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

if [ -z "${VORLIN_SCREENSHOTS_INSIDE:-}" ]; then
    export VORLIN_SCREENSHOTS_INSIDE=1
    exec "$here/test-services.sh" run -- "$0" "$@"
fi

vorlin=${1:-}
if [ -z "$vorlin" ]; then
    for candidate in "$root/build/vorlin" "$root/build-test/vorlin"; do
        [ -x "$candidate" ] && { vorlin=$candidate; break; }
    done
fi
[ -x "$vorlin" ] || { echo "make-screenshots: no Vorlin binary (build it, or name it)" >&2; exit 1; }
out=${2:-"$root/resources/screenshots"}
mkdir -p "$out"

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# --- The sound server: the test devices give way to ones a user recognises. ---
# Newest first: a remapped source goes with the sink it hears anyway.
for module in $(pactl list short modules | awk '$2 == "module-remap-source" || $2 == "module-null-sink" { print $1 }' | sort -rn); do
    pactl unload-module "$module" 2>/dev/null || true
done
pactl load-module module-null-sink sink_name=builtin_speakers \
    "sink_properties='device.description=\"Built-in Audio Analog Stereo\"'" >/dev/null
pactl load-module module-remap-source source_name=builtin_microphone master=builtin_speakers.monitor \
    "source_properties='device.description=\"Built-in Microphone\"'" >/dev/null
pactl set-default-sink builtin_speakers
pactl set-default-source builtin_microphone

# Pink noise swelling and falling like music, so that every level shows in the pictures.
sound="$work/sound.wav"
sox -n -r 44100 -c 2 -b 16 "$sound" synth 120 pinknoise tremolo 0.5 35 gain -n -6
paplay --device=builtin_speakers "$sound" &
pids+=($!)

# --- Helpers ---
window_of() { # window_of PID NAME: the visible window of that name, once it has settled
    local i id previous=
    for i in $(seq 1 100); do
        id=$(xdotool search --onlyvisible --pid "$1" --name "$2" 2>/dev/null | tail -n1 || true)
        # A toolkit may map a window and replace it at once: the same one twice running counts.
        [ -n "$id" ] && [ "$id" = "$previous" ] && { echo "$id"; return 0; }
        previous=$id
        sleep 0.3
    done
    echo "make-screenshots: no window \"$2\"" >&2
    return 1
}

popup_geometry() { # the open drop-down list of the mixer: WIDTHxHEIGHT+X+Y
    xwininfo -root -children | grep '"pavucontrol": (' | grep -v 'Volume Control' |
        grep -oE '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+' | grep -vE '^10x10\+' | head -n1
}

# shoot_with_popup WINDOW FILE: the window and the drop-down list open over it, on a plain ground.
shoot_with_popup() {
    local win=$1 file=$2 geometry w h x y width height
    import -window "$win" "$work/window.png"
    geometry=$(popup_geometry)
    [ -n "$geometry" ] || { echo "make-screenshots: the drop-down list did not open" >&2; return 1; }
    w=${geometry%%x*}
    h=${geometry#*x}; h=${h%%+*}
    x=$(echo "$geometry" | cut -d+ -f2)
    y=$(echo "$geometry" | cut -d+ -f3)
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$work/popup.png"
    width=$(identify -format %w "$work/window.png")
    height=$(identify -format %h "$work/window.png")
    [ $((y + h + 8)) -gt "$height" ] && height=$((y + h + 8))
    convert -size "${width}x${height}" xc:'#dcdcdc' \
        "$work/window.png" -geometry +0+0 -composite \
        "$work/popup.png" -geometry "+${x}+${y}" -composite "$file"
}

# --- Vorlin's main window with its meter moving (not its first start: no wizard). ---
mkdir -p "$XDG_DATA_HOME/vorlin" "$XDG_CONFIG_HOME/vorlin"
printf '"true"\r\n' >"$XDG_DATA_HOME/vorlin/first.INI"
printf '[Options]\nShow%%20Tips%%20at%%20Startup=0\n' >"$XDG_CONFIG_HOME/vorlin/vorlin.ini"
QT_QPA_PLATFORM=xcb "$vorlin" >"$work/vorlin.log" 2>&1 &
vorlin_pid=$!
pids+=("$vorlin_pid")
main=$(window_of "$vorlin_pid" '^Vorlin$')
xdotool windowmove "$main" 20 20
sleep 3 # the intro texts appear after two seconds
import -window "$main" "$out/levels.png"
kill "$vorlin_pid"

# --- The mixer on its input tab. ---
mixer() { # mixer: starts pavucontrol on the input tab, sized for the pictures; sets $mixer_pid, $win
    pavucontrol --tab=4 >/dev/null 2>&1 &
    mixer_pid=$!
    pids+=("$mixer_pid")
    win=$(window_of "$mixer_pid" 'Volume Control')
    xdotool windowmove "$win" 0 0 windowsize "$win" 620 420
    sleep 3 # the level bars come up once the mixer has measured
}
show_menu() { # opens the "Show:" drop-down at the foot of the tab
    xdotool mousemove 450 390 click 1
    sleep 1
}

# The microphone as the recording source ("All Except Monitors", the mixer's own choice).
mixer
import -window "$win" "$out/source-microphone.png"
show_menu
shoot_with_popup "$win" "$out/properties-microphone.png"
xdotool key Escape
kill "$mixer_pid"

# The sound of the output as the recording source, with every input shown.
pactl set-default-source builtin_speakers.monitor
mixer
show_menu
geometry=$(popup_geometry)
x=$(echo "$geometry" | cut -d+ -f2)
y=$(echo "$geometry" | cut -d+ -f3)
xdotool mousemove $((x + 40)) $((y + 16)) click 1 # "All Input Devices", the first entry
sleep 1.5
import -window "$win" "$out/source-mix.png"
show_menu
shoot_with_popup "$win" "$out/properties-mix.png"
xdotool key Escape
kill "$mixer_pid"

ls -l "$out"
