#!/usr/bin/env bash
# Makes resources/sounds/test.wav, the source wizard's test sound: a soft two-note chime (G5, then
# C5), each note a sine with two quieter overtones that die away faster, a little room around it,
# peaking at -6 dBFS. 44.1 kHz, 16-bit, stereo, about 1.8 s. Needs sox and bc.
set -euo pipefail

out=${1:-"$(dirname "$0")/../resources/sounds/test.wav"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# note NAME FREQUENCY DELAY: the fundamental rings 1.4 s; a soft attack avoids a click.
note() {
    local name=$1 f=$2 delay=$3
    sox -n -r 44100 -c 1 -b 16 "$work/${name}1.wav" synth 1.4 sine "$f" vol 0.55 \
        fade q 0.012 fade l 0 1.4 1.38
    sox -n -r 44100 -c 1 -b 16 "$work/${name}2.wav" synth 0.7 sine "$(echo "$f*2" | bc)" vol 0.18 \
        fade q 0.012 fade l 0 0.7 0.68 pad 0 0.7
    sox -n -r 44100 -c 1 -b 16 "$work/${name}3.wav" synth 0.35 sine "$(echo "$f*3" | bc)" vol 0.06 \
        fade q 0.012 fade l 0 0.35 0.33 pad 0 1.05
    sox -m "$work/${name}1.wav" "$work/${name}2.wav" "$work/${name}3.wav" "$work/$name.wav" pad "$delay" 0
}

note high 783.99 0
note low 523.25 0.42
sox -m "$work/high.wav" "$work/low.wav" "$work/mono.wav"
sox "$work/mono.wav" -b 16 "$out" gain -n -7 channels 2 reverb 18 50 40 gain -n -6 fade q 0 -0 0.2
echo "wrote $out"
