#!/bin/sh
# make install's tree: the game, its pictures, the menu entry, the software centre's entry, the
# icons where a desktop looks for them, each PNG of the size its folder says, and the manual page
# with its version filled in; and an installed game run from an empty directory finds its own
# pictures.
# Usage: sh install.sh KORVANE_EXE BUILD_DIR
set -eu
build=$2
id=io.github.korvane.Korvane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cmake --install "$build" --prefix "$work/prefix" >/dev/null
fail() {
    echo "install: $*"
    exit 1
}
# The layout the build was configured with (a package puts the game in games/).
cached() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}
bin=$(cached CMAKE_INSTALL_BINDIR)
pictures=$(cached KORVANE_GAME_DATADIR)
icons=share/icons/hicolor
for f in "$bin/korvane" "$pictures/korvane.ttl" "$pictures/korvane.win" \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         $icons/scalable/apps/$id.svg share/man/man6/korvane.6; do
    [ -s "$work/prefix/$f" ] || fail "$f is not installed"
done
for size in 16 32 48 64 128 256; do
    png=$work/prefix/$icons/${size}x$size/apps/$id.png
    [ -s "$png" ] || fail "the ${size}x$size icon is not installed"
    # The PNG header's width and height, big-endian, after the signature and the IHDR tag.
    [ "$(od -An -tu1 -j 16 -N 8 "$png" |
        awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 "x" $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')" \
        = "${size}x$size" ] ||
        fail "the ${size}x$size icon is not $size pixels square"
done
desktop=$work/prefix/share/applications/$id.desktop
grep -q '^Exec=korvane$' "$desktop" || fail "desktop entry runs no korvane"
grep -q "^Icon=$id\$" "$desktop" || fail "desktop entry names another icon than the one installed"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$work/prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo launches another menu entry"
! grep -q '@[A-Z_]*@' "$work/prefix/share/man/man6/korvane.6" ||
    fail "the manual page has a blank left: $(grep -m 1 '@[A-Z_]*@' "$work/prefix/share/man/man6/korvane.6")"

# From an empty directory, away from the build tree: the installed title, exactly.
mkdir "$work/empty" "$work/expected"
cd "$work/empty"
"$work/prefix/$bin/korvane" --headless --seed 1 --dump-screen ../installed.bin 2>/dev/null
cp "$work/prefix/$pictures/korvane.ttl" "$work/expected/"
cd "$work/expected"
"$work/prefix/$bin/korvane" --headless --seed 1 --dump-screen ../direct.bin 2>/dev/null
cmp -s "$work/installed.bin" "$work/direct.bin" || fail "the installed game does not show its title"
# and the title is a picture, not the blank screen of a missing file
[ "$(od -An -v -tu1 "$work/installed.bin" | tr -s ' ' '\n' | grep -cv '^0*$')" -gt 1000 ] ||
    fail "the title shown is blank"
echo "install: the installed tree is whole and its game finds its pictures"
