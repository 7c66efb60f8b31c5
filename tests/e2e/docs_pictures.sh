#!/bin/sh
# README's pictures of play are what the recording in docs/ gives today; `make docs` remakes them.
set -eu
exe=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sh "$src/docs/pictures.sh" "$exe" "$tmp"
for f in phase1.png ice-stage.png; do
    cmp -s "$tmp/$f" "$src/docs/$f" ||
        { echo "docs_pictures: docs/$f is not what docs/play.rec gives now: run make docs"; exit 1; }
done
