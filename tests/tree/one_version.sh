#!/bin/sh
# One version, from CMakeLists.txt: --version, the manual page (dated as CHANGELOG.md dates the
# release), CHANGELOG.md's newest section, the software centre's newest release, the Debian
# package's newest entry and the page's Help all say it.
# Usage: sh one_version.sh KORVANE_EXE BUILD_DIR
set -eu
exe=$1
build=$2
src=$(cd "$(dirname "$0")/../.." && pwd)
failed=0
fail() {
    echo "one_version: $*"
    failed=1
}
version=$(sed -n 's/^project(korvane VERSION \([0-9][0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
[ -n "$version" ] || { echo "one_version: CMakeLists.txt's project() has no version"; exit 1; }

[ "$("$exe" --version)" = "korvane $version" ] || fail "--version says $("$exe" --version)"

newest=$(grep -m 1 '^## \[' "$src/CHANGELOG.md")
date=$(echo "$newest" | sed -n "s/^## \[$version\] - \([0-9-]*\)\$/\1/p")
[ -n "$date" ] || fail "CHANGELOG.md's newest section is \"$newest\", not $version with its date"

th=$(head -n 1 "$build/korvane.6")
[ "$th" = ".TH KORVANE 6 $date \"korvane $version\" \"Games\"" ] || fail "the manual page's title is $th"

release=$(grep -m 1 '<release ' "$src/data/io.github.korvane.Korvane.metainfo.xml")
echo "$release" | grep -q "version=\"$version\" date=\"$date\"" ||
    fail "the metainfo's newest release is $release"

entry=$(head -n 1 "$src/debian/changelog")
echo "$entry" | grep -q "^korvane ($version-[0-9][0-9]*) " || fail "debian/changelog's newest entry is $entry"

grep -q 'Version @PROJECT_VERSION@' "$src/web/index.html" || fail "the page's Help does not take the version"
[ "$failed" -eq 0 ] && echo "one_version: $version of $date everywhere"
exit "$failed"
