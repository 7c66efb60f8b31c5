#!/bin/sh
# The Windows program's window under Wine and Xvfb: it opens, F12 saves the title, a key leaves
# the title for the speed question, F12 saves that; both screenshots are the Linux build's, byte
# for byte, and the two differ.
# Usage: sh wine_window.sh KORVANE_UNDER_WINE BUILD_DIR   (KORVANE_LINUX_EXE: the Linux build)
set -eu
support=$(cd "$(dirname "$0")/../support" && pwd)
win=$1
src=$(cd "$(dirname "$0")/../.." && pwd)
linux=${KORVANE_LINUX_EXE:-$src/build/korvane}
for tool in xvfb-run xdotool winepath; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "wine_window: $tool is not installed (scripts/install-deps installs it)"
        exit 1
    fi
done
[ -x "$linux" ] || {
    echo "wine_window: no Linux build at $linux (make build-tests makes it)"
    exit 1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

cat "$support/find_window.sh" >"$work/inside.sh"
cat >>"$work/inside.sh" <<'INNER'
set -eu
exe=$1 dir=$2
mkdir -p "$dir" && cd "$dir"
fail() {
    echo "wine_window: $dir: $*"
    kill "$pid" 2>/dev/null || true
    exit 1
}
# The screenshots in a folder of the test's own, not in the user's pictures.
echo "screenshot_dir = $dir/shots" >shots.conf
SDL_AUDIODRIVER=dummy "$exe" --config shots.conf --seed 1 --scale 2 --mute >out 2>err &
pid=$!
wid=$(find_window 60) ||
    fail "no window appeared ($(cat err))"
# The nth screenshot, once the window has said where it saved it.
shot() {
    xdotool key --window "$wid" F12
    n=0
    until [ "$(grep -c 'korvane: saved ' err)" -ge "$1" ]; do
        n=$((n + 1))
        [ "$n" -lt 100 ] || fail "F12 saved nothing ($(cat err))"
        sleep 0.1
    done
    name=$(grep 'korvane: saved ' err | sed -n "${1}p" | sed 's/^korvane: saved //; s/\r$//')
    case "$name" in
        [A-Za-z]:*) name=$(winepath -u "$name" 2>/dev/null) ;;
        *) name=$(printf '%s' "$name" | tr '\\' /) ;;
    esac
    cp "$name" "shot$1.png"
}
sleep 2  # the title is drawn before the game waits for a key
shot 1
xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --window "$wid" x
sleep 2
shot 2
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
INNER

xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/inside.sh" "$linux" "$work/linux"
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$work/inside.sh" "$win" "$work/windows"
for n in 1 2; do
    cmp -s "$work/linux/shot$n.png" "$work/windows/shot$n.png" ||
        { echo "wine_window: screenshot $n differs from the Linux build's"; exit 1; }
done
if cmp -s "$work/windows/shot1.png" "$work/windows/shot2.png"; then
    echo "wine_window: the key did not leave the title"
    exit 1
fi
echo "wine_window: the window opened, left the title on a key, and its screenshots are Linux's"
