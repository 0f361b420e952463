#!/bin/sh
# Stands in for the mixer (linked as "pavucontrol" into a folder at the front of PATH). The test
# steers it through the environment:
#   VORLIN_FAKE_MIXER_LOG      file that gets the arguments, one line per start
#   VORLIN_FAKE_MIXER_PID      file that gets the process id
#   VORLIN_FAKE_MIXER_SECONDS  how long it runs (default: it ends at once)
#   VORLIN_FAKE_MIXER_EXIT     its exit status (default 0); "crash" ends it by a signal
[ -n "$VORLIN_FAKE_MIXER_LOG" ] && echo "$*" >>"$VORLIN_FAKE_MIXER_LOG"
[ -n "$VORLIN_FAKE_MIXER_PID" ] && echo "$$" >"$VORLIN_FAKE_MIXER_PID"
if [ -n "$VORLIN_FAKE_MIXER_SECONDS" ]; then
    # A mixer that ends well is the sleep itself, so that ending this process ends all of it.
    [ "${VORLIN_FAKE_MIXER_EXIT:-0}" = 0 ] && exec sleep "$VORLIN_FAKE_MIXER_SECONDS"
    sleep "$VORLIN_FAKE_MIXER_SECONDS"
fi
case "${VORLIN_FAKE_MIXER_EXIT:-0}" in
crash) kill -SEGV $$ ;;
*)
    [ "${VORLIN_FAKE_MIXER_EXIT:-0}" != 0 ] && echo "fake pavucontrol: cannot open display" >&2
    exit "${VORLIN_FAKE_MIXER_EXIT:-0}"
    ;;
esac
