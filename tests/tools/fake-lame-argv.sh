#!/bin/sh
# Stands in for lame in tests: writes its arguments, one per line, to the file named by
# VORLIN_FAKE_LAME_ARGV, then writes a small output file (the last argument) and exits with 0.
for arg in "$@"; do out=$arg; done
: > "$VORLIN_FAKE_LAME_ARGV"
for arg in "$@"; do printf '%s\n' "$arg" >> "$VORLIN_FAKE_LAME_ARGV"; done
printf 'fake mp3 data' > "$out"
exit 0
