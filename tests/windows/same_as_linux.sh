#!/bin/sh
# The Windows program under Wine gives the Linux build's files, byte for byte: the README's
# recording replayed, and seeded games on every machine with their traces, screens, text and
# BIOS dumps, sound logs, WAVs and recordings, each recording played back. Then what differs on
# Windows: an output written twice over the same file, a path with backslashes, a trace on
# standard output with no CR.
# Usage: sh same_as_linux.sh KORVANE_UNDER_WINE BUILD_DIR   (KORVANE_LINUX_EXE: the Linux build)
set -eu
win=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
linux=${KORVANE_LINUX_EXE:-$src/build/korvane}
[ -x "$linux" ] || {
    echo "same_as_linux: no Linux build at $linux (make build-tests makes it)"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
fail() {
    echo "same_as_linux: $*"
    exit 1
}

# One run's files in $2 by program $1; its status and standard error are kept too.
run() {
    exe=$1 dir=$2
    shift 2
    mkdir -p "$dir"
    (cd "$dir" && "$exe" --headless --no-config "$@" >out 2>err) || echo "status $?" >>"$dir/err"
}
# The same run by both programs, and every file they wrote compared.
both() {
    name=$1
    shift
    run "$linux" "$work/linux/$name" "$@"
    run "$win" "$work/windows/$name" "$@"
    for f in "$work/linux/$name"/*; do
        b=$(basename "$f")
        cmp -s "$f" "$work/windows/$name/$b" || fail "$name: $b differs ($(head -c 300 "$work/windows/$name/err"))"
    done
    [ "$(ls "$work/linux/$name")" = "$(ls "$work/windows/$name")" ] || fail "$name: other files"
}

cp "$src/docs/play.rec" "$work/play.rec"
both readme --replay "$work/play.rec" --max-frames 6300 --shot 200:phase1.png \
    --shot 6300:ice-stage.png --trace t.jsonl --sound-log s.log --wav s.wav --dump-text s.txt
cmp -s "$work/windows/readme/phase1.png" "$src/docs/phase1.png" || fail "docs/phase1.png differs"
for machine in pc turbo at instant; do
    for seed in 7 4242; do
        n=$machine-$seed
        both "$n" --machine $machine --seed $seed --max-frames 2500 \
            --keys "x $((seed % 10)) x @f30 right @f90 space @f200 up @f400 space @f700 down" \
            --trace t.jsonl --dump-screen s.png --shot 300:300.bin --dump-text s.txt \
            --dump-bios s.bios --sound-log s.log --wav s.wav --record r.rec
        cp "$work/linux/$n/r.rec" "$work/$n.rec"
        both "$n-replay" --replay "$work/$n.rec" --trace t.jsonl --dump-screen s.png
    done
done
both again --seed 7 --keys "x 9 x @f20 esc y 5 x @f60 esc n" --trace t.jsonl --dump-text s.txt
both refused --seed 7 --adapter hercules --keys "n" --dump-text s.txt

# A second run over the same outputs replaces them.
run "$win" "$work/twice" --seed 7 --keys "x 5 x" --max-frames 50 --trace t.jsonl --wav s.wav
run "$win" "$work/twice" --seed 8 --keys "x 5 x" --max-frames 60 --trace t.jsonl --wav s.wav
grep -q "status" "$work/twice/err" && fail "a second run over its outputs: $(cat "$work/twice/err")"
[ "$(wc -l <"$work/twice/t.jsonl")" -eq 60 ] || fail "the second trace did not replace the first"
# Folders written with backslashes, up and down.
mkdir -p "$work/slashes/in" "$work/slashes/out"
run "$win" "$work/slashes/in" --seed 7 --keys "x 5 x" --max-frames 50 --trace '..\out\t.jsonl'
[ -s "$work/slashes/out/t.jsonl" ] || fail "..\\out\\t.jsonl: $(cat "$work/slashes/in/err")"
cmp -s "$work/slashes/out/t.jsonl" "$work/twice/../slashes/out/t.jsonl"
# Standard output as binary: LF alone.
(cd "$work" && "$win" --headless --seed 7 --keys "x 5 x" --max-frames 50 --trace /dev/stdout \
    >stdout.jsonl 2>/dev/null) || true
[ -s "$work/stdout.jsonl" ] || fail "no trace on standard output"
if grep -q "$(printf '\r')" "$work/stdout.jsonl"; then fail "a CR in the trace on standard output"; fi
cmp -s "$work/stdout.jsonl" "$work/slashes/out/t.jsonl" || fail "the trace on standard output differs"
echo "same_as_linux: $(ls "$work/linux" | wc -l) runs byte for byte the same; outputs replaced, backslashes, binary standard output"
