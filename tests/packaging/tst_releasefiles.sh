#!/usr/bin/env bash
# The changelog kept by hand and what is made from it (cmake/releasefiles.cmake): a changelog out
# of form, out of order or behind the project's version is refused with its reason; a good one
# gives a Debian changelog that dpkg reads without a complaint and metainfo releases that keep
# every item's text.
#
#   tst_releasefiles.sh SOURCE_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/vorlin-releasefiles.XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v dpkg-parsechangelog >/dev/null || { echo "FAIL: dpkg-parsechangelog is missing: \`make test\` installs it (dpkg-dev)"; exit 1; }

# Runs the script on changelog text; its messages go to $work/out.
make_files() { # VERSION TEXT
    printf '%s' "$2" >"$work/CHANGELOG.md"
    cmake -DCHANGELOG="$work/CHANGELOG.md" -DVERSION="$1" -DMAINTAINER="The Vorlin developers <v@example.org>" \
        -DDEBIAN_OUT="$work/changelog" -DRELEASES_OUT="$work/releases" -P "$src/cmake/releasefiles.cmake" >"$work/out" 2>&1
}

# name | version | changelog | what the refusal says
refused() {
    local name=$1 version=$2 text=$3 reason=$4
    rm -f "$work/changelog" "$work/releases"
    if make_files "$version" "$text"; then
        fail "$name: accepted"
    elif ! tr -s '\n ' '  ' <"$work/out" | grep -qF -- "$reason"; then
        fail "$name: refused without \"$reason\": $(cat "$work/out")"
    elif [ -e "$work/changelog" ] || [ -e "$work/releases" ]; then
        fail "$name: refused, but wrote files"
    fi
}
item=$'- A change.\n'
refused "behind the project's version" 0.2.0 $'## 0.1.0 - 2026-12-13\n\n'"$item" \
    "the newest entry is for 0.1.0, but the version is 0.2.0"
refused "oldest first" 0.2.0 $'## 0.1.0 - 2026-12-01\n'"$item"$'\n## 0.2.0 - 2026-12-13\n'"$item" \
    "0.2.0 comes after 0.1.0"
refused "newer version dated earlier" 0.2.0 $'## 0.2.0 - 2026-11-01\n'"$item"$'\n## 0.1.0 - 2026-12-01\n'"$item" \
    "0.1.0 is dated 2026-12-01, after 0.2.0"
refused "two-part version" 0.2 $'## 0.2 - 2026-12-13\n'"$item" "a version's heading is"
refused "heading without a date" 0.2.0 $'## 0.2.0\n'"$item" "a version's heading is"
refused "no such day" 0.2.0 $'## 0.2.0 - 2026-02-29\n'"$item" "2026-02-29 is no date"
refused "no such month" 0.2.0 $'## 0.2.0 - 2026-13-01\n'"$item" "2026-13-01 is no date"
refused "a version without items" 0.2.0 $'## 0.2.0 - 2026-12-13\n\n## 0.1.0 - 2026-12-01\n'"$item" \
    "version 0.2.0 has no items"
refused "the last version without items" 0.2.0 $'## 0.2.0 - 2026-12-13\n'"$item"$'## 0.1.0 - 2026-12-01\n' \
    "version 0.1.0 has no items"
refused "a paragraph that would be lost" 0.2.0 $'## 0.2.0 - 2026-12-13\n'"$item"$'\nSome words.\n' \
    "CHANGELOG.md:4: under a version only items"
refused "a continuation after a blank line" 0.2.0 $'## 0.2.0 - 2026-12-13\n- A change\n\n  continued.\n' \
    "CHANGELOG.md:4: under a version only items"
refused "no version at all" 0.2.0 $'# Changelog\n\nNothing yet.\n' "no version's heading"

# A good changelog: an introduction, CRLF line ends, a leap day, characters that lists, XML and
# the Debian format treat specially, and an item long enough to wrap.
long="Vorlin records whatever reaches the sound input, a microphone or the monitor of what the computer plays, into WAV files; and shows [time] & size <level>."
good=$'# Changelog\r\n\r\nWhat changed.\r\n\r\n## 1.10.0 - 2028-02-29\r\n\r\n- '"${long% into WAV*}"$'\r\n  into WAV'"${long#* into WAV}"$'\r\n- Second; with a semicolon.\r\n\r\n## 1.9.0 - 2027-01-04\r\n- Older.\r\n'
if ! make_files 1.10.0 "$good"; then
    fail "a good changelog refused: $(cat "$work/out")"
else
    parsed=$(dpkg-parsechangelog -l "$work/changelog" --all 2>"$work/dpkg.err" | sed -n 's/^ vorlin (\(.*\)) unstable; urgency=medium$/\1/p' | tr '\n' ' ')
    [ "$parsed" = "1.10.0 1.9.0 " ] || fail "Debian changelog versions: $parsed"
    [ ! -s "$work/dpkg.err" ] || fail "dpkg-parsechangelog complains: $(cat "$work/dpkg.err")"
    # dpkg takes the weekday as written, so it is checked here: a leap day, and a January date.
    [ "$(dpkg-parsechangelog -l "$work/changelog" -S Date)" = "Tue, 29 Feb 2028 12:00:00 +0000" ] ||
        fail "Debian changelog date: $(dpkg-parsechangelog -l "$work/changelog" -S Date)"
    grep -qF 'Mon, 4 Jan 2027' "$work/changelog" || fail "second entry's date: $(grep -- ' -- ' "$work/changelog")"
    changes=$(dpkg-parsechangelog -l "$work/changelog" -S Changes | sed -n 's/^ *\([^ .]\)/\1/p' | tr '\n' ' ')
    [[ $changes == *"* $long * Second; with a semicolon. "* ]] || fail "Debian changelog items: $changes"
    long_lines=$(grep -v '^ -- ' "$work/changelog" | awk 'length($0) > 80') || true
    [ -z "$long_lines" ] || fail "Debian changelog lines past 80 columns: $long_lines"
    grep -qF '<release version="1.10.0" date="2028-02-29">' "$work/releases" || fail "metainfo release: $(cat "$work/releases")"
    grep -qF '<li>Vorlin records whatever reaches the sound input, a microphone or the monitor of what the computer plays, into WAV files; and shows [time] &amp; size &lt;level&gt;.</li>' \
        "$work/releases" || fail "metainfo item text: $(cat "$work/releases")"
    [ "$(grep -c '<release ' "$work/releases")" -eq 2 ] || fail "metainfo releases: $(cat "$work/releases")"
    if grep -q 'What changed' "$work/changelog" "$work/releases"; then fail "the introduction was carried over"; fi
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "changelog checks hold"
