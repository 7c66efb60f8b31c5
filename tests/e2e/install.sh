#!/bin/sh
# make install's tree: the game, its pictures, the menu entry, the icon and the manual page, and
# an installed game run from an empty directory finds its own pictures.
# Usage: sh install.sh KORVANE_EXE BUILD_DIR
set -eu
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cmake --install "$build" --prefix "$work/prefix" >/dev/null
fail() {
    echo "install: $*"
    exit 1
}
for f in bin/korvane share/korvane/korvane.ttl share/korvane/korvane.win \
         share/applications/korvane.desktop share/icons/hicolor/scalable/apps/korvane.svg \
         share/man/man6/korvane.6; do
    [ -s "$work/prefix/$f" ] || fail "$f is not installed"
done
grep -q '^Exec=korvane' "$work/prefix/share/applications/korvane.desktop" || fail "desktop entry runs no korvane"

# From an empty directory, away from the build tree: the installed title, exactly.
mkdir "$work/empty" "$work/expected"
cd "$work/empty"
"$work/prefix/bin/korvane" --headless --seed 1 --dump-screen ../installed.bin 2>/dev/null
cp "$work/prefix/share/korvane/korvane.ttl" "$work/expected/"
cd "$work/expected"
"$work/prefix/bin/korvane" --headless --seed 1 --dump-screen ../direct.bin 2>/dev/null
cmp -s "$work/installed.bin" "$work/direct.bin" || fail "the installed game does not show its title"
# and the title is a picture, not the blank screen of a missing file
[ "$(od -An -v -tu1 "$work/installed.bin" | tr -s ' ' '\n' | grep -cv '^0*$')" -gt 1000 ] ||
    fail "the title shown is blank"
echo "install: the installed tree is whole and its game finds its pictures"
