#!/bin/sh
# Stands in for lame in tests: writes the start of its output and its process id (into the file
# named by VORLIN_FAKE_LAME_PID), then runs for 60 s without finishing the output. Only left to
# run that long does it write a whole output and exit. With VORLIN_FAKE_LAME_DEAF set it ignores
# SIGTERM, as a stuck encoder may.
for arg in "$@"; do out=$arg; done
if [ -n "$VORLIN_FAKE_LAME_DEAF" ]; then
    trap '' TERM
fi
printf 'unfinished mp3 data' > "$out"
if [ -n "$VORLIN_FAKE_LAME_PID" ]; then
    echo $$ > "$VORLIN_FAKE_LAME_PID"
fi
waited=0
while [ "$waited" -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
printf 'whole mp3 data' > "$out"
exit 0
