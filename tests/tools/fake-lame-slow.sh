#!/bin/sh
# Stands in for lame in tests: reports progress the way lame does (lines ending in "\r" on
# standard error), then runs until the file named by VORLIN_FAKE_LAME_RELEASE exists (60 s at
# most), then writes its output and exits with VORLIN_FAKE_LAME_EXIT (0 when unset).
for arg in "$@"; do out=$arg; done
printf '    Frame          |  CPU time/estim | REAL time/estim | play/CPU |    ETA \n' >&2
printf '    42/100   ( %s%%)|    0:00/    0:01|    0:00/    0:01|   9.9x|    0:01 \r' \
    "${VORLIN_FAKE_LAME_PROGRESS:-42}" >&2
waited=0
while [ ! -e "$VORLIN_FAKE_LAME_RELEASE" ] && [ "$waited" -lt 600 ]; do
    sleep 0.1
    waited=$((waited + 1))
done
printf '   100/100   (100%%)|    0:01/    0:01|    0:01/    0:01|   9.9x|    0:00 \r\n' >&2
code=${VORLIN_FAKE_LAME_EXIT:-0}
if [ "$code" -ne 0 ]; then
    printf 'Error writing the output (fake encoder failure)\n' >&2
    exit "$code"
fi
printf 'fake mp3 data' > "$out"
exit 0
