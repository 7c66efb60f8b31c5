#!/bin/sh
# README's pictures of play, remade exactly from the recording beside this script (which names
# the machine whose pace it kept): phase 1 at game frame 200, the ice stage at frame 6300.
# Usage: sh docs/pictures.sh KORVANE OUTDIR
set -eu
exe=$1
out=$2
here=$(dirname "$0")
"$exe" --headless --no-config --replay "$here/play.rec" --max-frames 6300 \
    --shot "200:$out/phase1.png" --shot "6300:$out/ice-stage.png"
