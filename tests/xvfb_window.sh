#!/bin/sh
# The window host in a real X window (Xvfb): the title picture, then a key, then the speed
# question, in the right colours at the right places with 4:3 aspect.
# Usage: sh xvfb_window.sh KORVANE_EXE BUILD_DIR
set -eu
exe=$1
for tool in xvfb-run xdotool import convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "xvfb_window: $tool not installed; nothing checked"
        exit 0
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# What the window must show, from the headless host: the title, and the speed question.
"$exe" --headless --seed 1 --keys '' --dump-screen title.png 2>/dev/null
"$exe" --headless --seed 1 --keys 'x' --dump-screen prompt.png 2>/dev/null

cat >inside.sh <<'INNER'
set -eu
exe=$1
SDL_AUDIODRIVER=dummy "$exe" --no-config --seed 1 --scale 2 --mute >korvane.out 2>&1 &
pid=$!
fail() {
    echo "xvfb_window: $*"
    kill "$pid" 2>/dev/null || true
    exit 1
}
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Korvane( |$)' | head -n 1) ||
    fail "no window appeared"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" -eq 640 ] && [ "$HEIGHT" -eq 480 ] || fail "window is ${WIDTH}x${HEIGHT}, not 640x480"

# The window's picture, cropped out of the screen.
shot() {
    import -window root "$1.full.png"
    convert "$1.full.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}
# Pixels of picture $1 that differ from the 320x200 dump $2 blown up to 640x480 (4:3).
differing() {
    convert "$2" -filter point -resize 640x480! "$2.big.png"
    compare -metric AE -fuzz 10% "$1" "$2.big.png" null: 2>&1 | cut -d' ' -f1 || true
}
colour_at() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'
}
# Edges are smoothed by the last, linear scaling step; everything else is exact.
matches() {
    d=$(differing "$1" "$2")
    [ "${d%.*}" -lt 6000 ]
}
# Waits (up to 10 s) for the window to show the picture of dump $2; $3 $4 $5: a window pixel
# and the colour it must have once the picture is complete.
await() {
    n=0
    while :; do
        shot "$1"
        if [ "$(colour_at "$1" "$3" "$4")" = "$5" ] && matches "$1" "$2"; then return 0; fi
        n=$((n + 1))
        [ "$n" -lt 50 ] || fail "window never showed $2 ($(differing "$1" "$2") pixels differ)"
        sleep 0.2
    done
}

# The title: its colour at the middle of the window, taken from the dump.
mid=$(convert title.png -crop 1x1+160+100 -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}')
await title_window.png title.png 321 241 "$mid"
# A black window must not pass for the title.
convert -size 640x480 xc:black black.png
[ "$(differing black.png title.png | cut -d. -f1)" -gt 20000 ] || fail "the title is too plain to check"

# The title has flushed the keyboard before it waits; any key goes on to the speed question.
sleep 0.5
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --window "$wid" x
await prompt_window.png prompt.png 529 178 "#AAAAAA"

# "Enter the game speed (0-9)?" in colour 1 (cyan) at (40,70), the block (260,70)-(268,78) in
# colour 3 (light grey), in the cyan-red-grey palette; y is scaled by 2.4 for 4:3.
[ "$(colour_at prompt_window.png 529 178)" = "#AAAAAA" ] || fail "no grey block at (264,74)"
[ "$(colour_at prompt_window.png 521 169)" = "#AAAAAA" ] || fail "block's top left corner wrong"
[ "$(colour_at prompt_window.png 517 178)" = "#000000" ] || fail "block starts before x 260"
[ "$(colour_at prompt_window.png 529 188)" = "#AAAAAA" ] || fail "block ends above y 78 (aspect?)"
[ "$(colour_at prompt_window.png 529 191)" = "#000000" ] || fail "block goes below y 78 (aspect?)"
convert prompt_window.png -crop 432x19+80+168 +repage -unique-colors -depth 8 txt:- >text.txt
grep -q '#00AAAA' text.txt || fail "no cyan text at (40,70)"

kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "xvfb_window: title and speed question shown"
INNER

xvfb-run -a -s "-screen 0 1280x1024x24" sh inside.sh "$exe"
