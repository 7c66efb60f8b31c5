#!/bin/sh
# The window host in a real X window (Xvfb, no window manager): the title picture, then a key,
# then the speed question, in the right colours at the right places with 4:3 aspect; then the
# same in full screen and back in the window.
# Usage: sh xvfb_window.sh KORVANE_EXE BUILD_DIR
set -eu
support=$(cd "$(dirname "$0")/../support" && pwd)
exe=$1
for tool in xvfb-run xdotool import convert compare; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "xvfb_window: $tool is not installed (scripts/install-deps test installs it)"
        # A package build may lack it: there this test skips.
        [ -n "${KORVANE_TOOLS_MAY_BE_MISSING:-}" ] && exit 77
        exit 1
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# What the window must show, from the headless host: the title, and the speed question.
"$exe" --headless --seed 1 --keys '' --dump-screen title.png 2>/dev/null
"$exe" --headless --seed 1 --keys 'x' --dump-screen prompt.png 2>/dev/null

cat "$support/find_window.sh" >inside.sh
cat >>inside.sh <<'INNER'
set -eu
exe=$1
SDL_AUDIODRIVER=dummy "$exe" --no-config --seed 1 --scale 2 --mute >korvane.out 2>&1 &
pid=$!
fail() {
    echo "xvfb_window: $*"
    kill "$pid" 2>/dev/null || true
    exit 1
}
wid=$(find_window 20) || true
[ -n "$wid" ] || fail "no window appeared"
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
# colour 3 (light grey), in the cyan-red-grey palette, in picture $1 where the emulated screen
# lies at $2,$3 and is $4 x $5 pixels (4:3: y is scaled 1.2 times more than x).
speed_question() {
    # Emulated point (tenths of a pixel) to the colour of the picture there.
    at() { colour_at "$1" $(($2 + $6 * $4 / 3200)) $(($3 + $7 * $5 / 2000)); }
    [ "$(at "$@" 2645 745)" = "#AAAAAA" ] || fail "$1: no grey block at (264,74)"
    [ "$(at "$@" 2605 705)" = "#AAAAAA" ] || fail "$1: block's top left corner wrong"
    [ "$(at "$@" 2585 745)" = "#000000" ] || fail "$1: block starts before x 260"
    [ "$(at "$@" 2645 685)" = "#000000" ] || fail "$1: block starts above y 70"
    [ "$(at "$@" 2645 785)" = "#AAAAAA" ] || fail "$1: block ends above y 78 (aspect?)"
    [ "$(at "$@" 2645 797)" = "#000000" ] || fail "$1: block goes below y 78 (aspect?)"
    convert "$1" -crop "$(($4 * 216 / 320))x$(($5 * 8 / 200))+$(($2 + $4 / 8))+$(($3 + $5 * 70 / 200))" \
        +repage -unique-colors -depth 8 txt:- >text.txt
    grep -q '#00AAAA' text.txt || fail "$1: no cyan text at (40,70)"
}
speed_question prompt_window.png 0 0 640 480
windowed="$X,$Y ${WIDTH}x${HEIGHT}"

# Waits (up to 5 s) for the window to take the place $1 ("X,Y WxH").
await_place() {
    n=0
    while :; do
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        [ "$X,$Y ${WIDTH}x${HEIGHT}" = "$1" ] && return 0
        n=$((n + 1))
        [ "$n" -lt 50 ] || fail "window at $X,$Y ${WIDTH}x${HEIGHT}, not $1"
        sleep 0.1
    done
}
# Waits (up to 5 s) for window pixel $2 $3 of the picture $1 to turn colour $4.
await_colour() {
    n=0
    while :; do
        shot "$1"
        [ "$(colour_at "$1" "$2" "$3")" = "$4" ] && return 0
        n=$((n + 1))
        [ "$n" -lt 25 ] || fail "$1: ($2,$3) never turned $4"
        sleep 0.2
    done
}

# Alt+Enter with no window manager: the window covers the 1280x1024 screen and the picture fits
# it, 1280x960 from y 32 with black above and below; Alt+Enter again puts the window back.
xdotool key --window "$wid" alt+Return
await_place "0,0 1280x1024"
await_colour full.png 1058 389 "#AAAAAA"
speed_question full.png 0 32 1280 960
[ "$(colour_at full.png 640 16)" = "#000000" ] || fail "full screen: picture above y 32"
[ "$(colour_at full.png 640 1008)" = "#000000" ] || fail "full screen: picture below y 992"
xdotool key --window "$wid" alt+Return
await_place "$windowed"
await_colour back.png 529 178 "#AAAAAA"
speed_question back.png 0 0 640 480

kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
echo "xvfb_window: title and speed question shown, in the window and full screen"
INNER

xvfb-run -a -s "-screen 0 1280x1024x24" sh inside.sh "$exe"
