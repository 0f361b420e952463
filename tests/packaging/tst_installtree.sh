#!/usr/bin/env bash
# Installs the build tree into a scratch DESTDIR as a distribution would (prefix /usr) and checks
# that a desktop finds a valid entry, icon, metainfo and man page there; then `make uninstall`
# removes exactly what was installed.
#
#   tst_installtree.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
dest=$(mktemp -d /tmp/vorlin-install.XXXXXX)
trap 'rm -rf "$dest"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

need() { command -v "$1" >/dev/null || { echo "FAIL: $1 is missing: \`make test\` installs it ($2)"; exit 1; }; }
need desktop-file-validate desktop-file-utils
need appstreamcli appstream
need file file
need man man-db

DESTDIR=$dest cmake --install "$build" --prefix /usr >"$dest.log" 2>&1 || { cat "$dest.log"; rm -f "$dest.log"; exit 1; }
rm -f "$dest.log"
root=$dest/usr

[ -x "$root/bin/vorlin" ] || fail "no executable bin/vorlin"

# One desktop entry, named by the application id that names everything else.
entries=("$root"/share/applications/*.desktop)
[ ${#entries[@]} -eq 1 ] && [ -f "${entries[0]}" ] || { echo "FAIL: expected one desktop entry, found: ${entries[*]}"; exit 1; }
entry=${entries[0]}
id=$(basename "$entry" .desktop)
echo "application id: $id"
[[ $id =~ ^[A-Za-z][A-Za-z0-9_]*(\.[A-Za-z][A-Za-z0-9_]*){2,}$ ]] || fail "id $id is not a reverse-DNS name"

out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
key() { sed -n "/^$1=/{s///p;q}" "$entry"; }
[ "$(key Exec)" = vorlin ] || fail "Exec=$(key Exec), expected the installed command vorlin"
[ "$(key Icon)" = "$id" ] || fail "Icon=$(key Icon), expected $id"
[ "$(key Name)" = Vorlin ] || fail "Name=$(key Name)"
[ "$(key Terminal)" = false ] || fail "Terminal=$(key Terminal)"
[[ $(key Categories) == *Recorder* ]] || fail "Categories=$(key Categories)"
# Docks and launchers offer the actions; each runs the command of that name.
[ "$(key Actions)" = "record;stop;toggle;" ] || fail "Actions=$(key Actions)"
for action in record stop toggle; do
    exec=$(sed -n "/^\[Desktop Action $action\]/,/^\[/{s/^Exec=//p}" "$entry")
    [ "$exec" = "vorlin --$action" ] || fail "action $action runs '$exec', expected 'vorlin --$action'"
done

# Launchers start and reach it on the session bus: the entry says so, and the bus finds the program.
[ "$(key DBusActivatable)" = true ] || fail "DBusActivatable=$(key DBusActivatable)"
service=$root/share/dbus-1/services/$id.service
if [ -f "$service" ]; then
    [ "$(sed -n 's/^Name=//p' "$service")" = "$id" ] || fail "the D-Bus service is not named $id: $(cat "$service")"
    [ "$(sed -n 's/^Exec=//p' "$service")" = /usr/bin/vorlin ] || fail "the D-Bus service runs $(sed -n 's/^Exec=//p' "$service")"
else
    fail "no D-Bus service file $service"
fi

metainfo=$root/share/metainfo/$id.metainfo.xml
if [ -f "$metainfo" ]; then
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate: $out"
    grep -q "<id>$id</id>" "$metainfo" || fail "metainfo has another component id than $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "metainfo does not launch $id.desktop"
else
    fail "no metainfo $metainfo"
fi

# The icon in every size a panel, menu or task switcher asks for, each really that size.
icons=$root/share/icons/hicolor
[ -f "$icons/scalable/apps/$id.svg" ] || fail "no scalable icon"
grep -q '<svg' "$icons/scalable/apps/$id.svg" 2>/dev/null || fail "scalable icon is no SVG"
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/$id.png
    if [ -f "$png" ]; then
        kind=$(file -b "$png")
        [[ $kind == "PNG image data, $size x $size,"* ]] || fail "$png is $kind"
    else
        fail "no $size px icon"
    fi
done

man=$root/share/man/man1/vorlin.1.gz
if [ -f "$man" ]; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man" 2>&1 >/dev/null) || fail "man page does not render"
    [ -z "$warnings" ] || fail "man page warnings: $warnings"
    [[ $(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$man" 2>/dev/null) == *"vorlin - "* ]] || fail "man page has no NAME line"
else
    fail "no man page $man"
fi

# `make uninstall` removes what the manifest lists (under the same DESTDIR) and nothing beside it.
manifest=$build/install_manifest.txt
listed=$(grep -c . "$manifest")
installed=$(find "$dest" -type f | wc -l)
[ "$listed" -eq "$installed" ] || fail "manifest lists $listed files, the tree has $installed"
touch "$root/share/applications/someone-else.desktop"
make -s -C "$src" uninstall INSTALL_BUILD_DIR="$build" DESTDIR="$dest" >/dev/null || fail "make uninstall failed"
left=$(find "$dest" -type f)
[ "$left" = "$root/share/applications/someone-else.desktop" ] || fail "after make uninstall: ${left:-nothing} left"

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "installed tree is valid"
