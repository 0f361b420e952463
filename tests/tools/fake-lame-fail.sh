#!/bin/sh
# Stands in for lame in tests: writes a piece of output, then fails like an encoder that cannot
# read its input (an error line on standard error, exit code 1).
for arg in "$@"; do out=$arg; done
printf 'LAME 3.100 64bits (test stand-in)\n' >&2
printf 'partial' > "$out"
printf "Can't init infile (fake encoder failure)\n" >&2
exit 1
