#!/bin/sh
# What desktops and software centres read is valid to their own checkers: the AppStream
# metainfo, the menu entry and the manual page (no warning but style).
# Usage: sh desktop_files.sh KORVANE_EXE BUILD_DIR
set -eu
build=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
for tool in appstreamcli desktop-file-validate mandoc; do
    command -v "$tool" >/dev/null 2>&1 ||
        { echo "desktop_files: $tool is not installed (scripts/install-deps test installs it)"; exit 1; }
done
failed=0
appstreamcli validate --no-net "$src/data/io.github.korvane.Korvane.metainfo.xml" >"$build/appstream.out" 2>&1 ||
    { cat "$build/appstream.out"; failed=1; }
desktop-file-validate "$src/data/io.github.korvane.Korvane.desktop" || failed=1
mandoc -Tlint -W warning "$build/korvane.6" || failed=1
[ "$failed" -eq 0 ] && echo "desktop_files: metainfo, menu entry and manual page are valid"
exit "$failed"
