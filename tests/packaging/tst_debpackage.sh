#!/usr/bin/env bash
# Builds the Debian package from the build tree with CPack, checks its file list and control
# fields, its documentation and its version against each other, has Debian's lintian and
# appstreamcli pass it, unpacks it into a scratch root and starts that vorlin on the test display
# as a user would: it must come up with its icon and window class, stay up, and end cleanly on
# SIGTERM.
#
#   tst_debpackage.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
work=$(mktemp -d /tmp/vorlin-deb.XXXXXX)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing: \`make test\` installs it ($2)"; exit 1; }; }
need dpkg-shlibdeps dpkg-dev
need readelf binutils
need file file
need xprop x11-utils
need xdotool xdotool
need lintian lintian
need appstreamcli appstream
need dpkg-parsechangelog dpkg-dev
if [ -z "${VORLIN_TEST_DISPLAY:-}" ] || [ -z "${VORLIN_TEST_PULSE_SERVER:-}" ]; then
    echo "FAIL: this test needs the private X display and sound server: run it through \`make test\`" \
        "(scripts/test-services.sh)"
    exit 1
fi

# gzip instead of xz: this build tree's sanitized binary is large and the test only unpacks it.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" \
    -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
debs=("$work"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: cpack made no single .deb"; cat "$work/cpack.log"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
id=$(sed -n 's|^\./usr/share/applications/\(.*\)\.desktop$|\1|p' "$work/contents")
[ -n "$id" ] || { echo "FAIL: the package has no desktop entry"; cat "$work/contents"; exit 1; }
for f in ./usr/bin/vorlin ./usr/share/applications/$id.desktop ./usr/share/metainfo/$id.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/$id.svg ./usr/share/man/man1/vorlin.1.gz \
    ./usr/share/doc/vorlin/copyright ./usr/share/doc/vorlin/changelog.gz; do
    grep -qxF "$f" "$work/contents" || fail "package lacks $f"
done
for size in 16 22 24 32 48 64 128 256; do
    grep -qxF "./usr/share/icons/hicolor/${size}x${size}/apps/$id.png" "$work/contents" || fail "package lacks the $size px icon"
done
# The session bus starts the packaged program, not one where the build was configured to go.
grep -qxF "./usr/share/dbus-1/services/$id.service" "$work/contents" || fail "package lacks the D-Bus service file"
service_exec=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO "./usr/share/dbus-1/services/$id.service" 2>/dev/null |
    sed -n 's/^Exec=//p')
[ "$service_exec" = /usr/bin/vorlin ] || fail "the packaged D-Bus service runs '$service_exec'"
# Nothing outside /usr: a package may not put files in /usr/local or the build machine's paths.
grep -v '/$' "$work/contents" | grep -v '^\./usr/' && fail "package has files outside /usr"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vorlin ] || fail "Package: $(field Package)"
[ "$(field Section)" = sound ] || fail "Section: $(field Section)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
# Every library the program loads comes from a package it depends on, and the Qt platform plugins
# (loaded at run time, so invisible to dpkg-shlibdeps) are named too.
depends=$(field Depends)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/vorlin >"$work/vorlin.bin"
needed=$(readelf -d "$work/vorlin.bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[[ $needed == *libQt6Widgets* && $needed == *libpulse* ]] || fail "the program loads neither Qt Widgets nor libpulse: $needed"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for so in $needed; do
    pkg=$(dpkg -S "*/$multiarch/$so" 2>/dev/null | head -n1 | cut -d: -f1) || true
    [ -n "$pkg" ] || { fail "no installed package holds $so"; continue; }
    [[ ", $depends," == *", $pkg "* || ", $depends," == *", $pkg,"* ]] || fail "Depends lacks $pkg (for $so): $depends"
done
[[ ", $depends," == *", qt6-qpa-plugins,"* ]] || fail "Depends lacks qt6-qpa-plugins: $depends"
recommends=$(field Recommends)
for p in lame flac opus-tools pavucontrol qt6-wayland; do
    [[ $recommends == *"$p"* ]] || fail "Recommends lacks $p: $recommends"
done
[ "$(field Description | wc -l)" -ge 2 ] || fail "Description has no long text"

# Debian's own checker: no error and no warning. Informational tags are shown; each has been
# looked at (see the README's notes on packaging).
lintian_status=0
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
sed 's/^/lintian: /' "$work/lintian.log"
[ $lintian_status -eq 0 ] || fail "lintian ended with status $lintian_status: errors or warnings, or it could not check (above)"

dpkg -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/vorlin

# One version everywhere: the package, the newest entry of its changelog, the newest release of
# its metainfo, its man page and the program itself.
version=$(field Version)
echo "version: $version"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "Version $version is not the project's x.y.z"
[ "$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l- -SVersion)" = "$version" ] ||
    fail "changelog.gz begins with $(zcat "$doc/changelog.gz" | head -n1), not version $version"
[ "$(zcat "$doc/changelog.gz" | dpkg-parsechangelog -l- -SSource)" = vorlin ] || fail "changelog.gz is not vorlin's"
[ "$(sed -n 's/^## \([^ ]*\) - .*/\1/p' "$src/CHANGELOG.md" | head -n1)" = "$version" ] ||
    fail "CHANGELOG.md's newest entry is not $version"
metainfo=$work/root/usr/share/metainfo/$id.metainfo.xml
[ "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n1)" = "$version" ] ||
    fail "the metainfo's newest release is not $version"
zcat "$work/root/usr/share/man/man1/vorlin.1.gz" | grep -q "^\.TH VORLIN 1 .*\"Vorlin $version\"" ||
    fail "the man page is not for Vorlin $version: $(zcat "$work/root/usr/share/man/man1/vorlin.1.gz" | head -n1)"
# vorlin --version answers without a display and starts nothing (offscreen and in a home of its
# own all the same, so a fault cannot reach the user's files).
mkdir -p "$work/vhome" "$work/vruntime" && chmod 700 "$work/vruntime"
printed=$(env HOME="$work/vhome" XDG_DATA_HOME="$work/vhome/data" XDG_CONFIG_HOME="$work/vhome/config" \
    XDG_CACHE_HOME="$work/vhome/cache" XDG_RUNTIME_DIR="$work/vruntime" QT_QPA_PLATFORM=offscreen \
    timeout -s KILL 10 "$work/root/usr/bin/vorlin" --version 2>/dev/null) || true
[ "$printed" = "vorlin $version" ] || fail "vorlin --version says \"$printed\", the package is $version"

out=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || fail "appstreamcli validate --pedantic: $out"
echo "$out" | sed 's/^/appstreamcli: /'
echo "$out" | grep -Eq '^[EW]: ' && fail "appstreamcli reports errors or warnings (above)"

# The copyright file is Debian's machine-readable form and carries the license of LICENSE whole.
[ "$(head -n1 "$doc/copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "copyright is not in the machine-readable format"
grep -qx 'License: Expat' "$doc/copyright" || fail "copyright names no Expat (MIT) license"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$src/LICENSE")" "$doc/copyright" ||
    fail "copyright holder differs from LICENSE's"
sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$work/license-in-copyright"
sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" | diff -q - "$work/license-in-copyright" >/dev/null ||
    fail "copyright's license text differs from LICENSE"

# Start the unpacked program as a user would, in a home of its own.
mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
    XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/runtime" \
    DISPLAY="$VORLIN_TEST_DISPLAY" PULSE_SERVER="$VORLIN_TEST_PULSE_SERVER" QT_QPA_PLATFORM=xcb \
    "$work/root/usr/bin/vorlin" >"$work/vorlin.log" 2>&1 &
pid=$!
export DISPLAY=$VORLIN_TEST_DISPLAY
wid=
for _ in $(seq 1 300); do
    wid=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1) || true
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$wid" ]; then
    echo "FAIL: the packaged vorlin showed no window within 30 s"
    cat "$work/vorlin.log"
    exit 1
fi
sleep 2
kill -0 "$pid" 2>/dev/null || { echo "FAIL: the packaged vorlin ended within 2 s of showing its window"; cat "$work/vorlin.log"; exit 1; }

icon=$(xprop -id "$wid" _NET_WM_ICON 2>&1) || true
[[ $icon == "_NET_WM_ICON(CARDINAL) = "*"Icon (16 x 16)"* ]] || fail "the window has no 16 px _NET_WM_ICON: ${icon:0:200}"
# On X11 a desktop matches the window to its desktop entry by WM_CLASS.
wmclass=$(sed -n 's/^StartupWMClass=//p' "$work/root/usr/share/applications/$id.desktop")
if [ -n "$wmclass" ]; then
    [[ $(xprop -id "$wid" WM_CLASS) == *"\"$wmclass\""* ]] || fail "WM_CLASS does not hold StartupWMClass $wmclass: $(xprop -id "$wid" WM_CLASS)"
fi

kill -TERM "$pid"
status=
for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid" && status=0 || status=$?
        break
    fi
    sleep 0.1
done
[ -n "$status" ] || { echo "FAIL: the packaged vorlin did not end within 10 s of SIGTERM"; exit 1; }
pid=
[ "$status" -eq 0 ] || { fail "the packaged vorlin exited with $status on SIGTERM"; cat "$work/vorlin.log"; }

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "package is complete and its vorlin runs"
