#!/bin/sh
# Stands in for lame in tests: exits with 0 but leaves an empty output file.
for arg in "$@"; do out=$arg; done
: > "$out"
exit 0
