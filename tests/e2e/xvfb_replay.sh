#!/bin/sh
# A recording made headless, played back in a real X window (Xvfb) with --trace, gives the
# headless trace byte for byte, clock and all: the window paces the machine's clock and never
# sets it, also when the process is stopped twice on the way (SIGSTOP, 300 ms each); the keys
# timed at the title and at the speed question move it in the window as they did headless.
# Usage: sh xvfb_replay.sh KORVANE_EXE BUILD_DIR
set -eu
support=$(cd "$(dirname "$0")/../support" && pwd)
exe=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "xvfb_replay: $tool is not installed (scripts/install-deps test installs it)"
        exit 1
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

# Some nine seconds of the machine's time, ended by the game itself (Esc, then no more games),
# so that the window's run ends where the headless one did; the game starts at some three.
"$exe" --headless --seed 7 --keys "@t1500 x @t2500 5 x @f10 right @f40 space @f60 esc n" \
    --record game.rec --trace headless.jsonl 2>/dev/null
[ "$(wc -l <headless.jsonl)" -ge 60 ] || { echo "xvfb_replay: the headless run is too short"; exit 1; }
[ "$(grep -Ec '^key( [0-9]+){4}$' game.rec)" -eq 2 ] ||
    { echo "xvfb_replay: the recording keeps no key times"; exit 1; }

cat "$support/find_window.sh" >inside.sh
cat >>inside.sh <<'INNER'
set -eu
exe=$1
# The trace streams into the file as the game goes, so that the stalls can be put where the
# game has got to.
SDL_AUDIODRIVER=dummy "$exe" --no-config --mute --replay game.rec --trace /dev/stdout \
    >window.jsonl 2>korvane.out &
pid=$!
fail() {
    echo "xvfb_replay: $*"
    cat korvane.out
    kill -CONT "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    exit 1
}
find_window 20 >/dev/null ||
    fail "no window appeared"
# Waits (up to 30 s) for the window's trace to have $1 lines.
await_lines() {
    n=0
    until [ "$(wc -l <window.jsonl)" -ge "$1" ]; do
        n=$((n + 1))
        [ "$n" -lt 600 ] || fail "the window's trace never reached $1 lines"
        kill -0 "$pid" 2>/dev/null || fail "the run ended before its frame $1"
        sleep 0.05
    done
}
# Two stalls while the game plays, each far longer than a frame: early in play and late.
for lines in 10 30; do
    await_lines "$lines"
    kill -STOP "$pid" 2>/dev/null || fail "the run ended before the stall at frame $lines"
    sleep 0.3
    kill -CONT "$pid" 2>/dev/null || fail "the run ended in a stall"
done
# The rest of the run at the game's own pace, bounded.
n=0
while kill -0 "$pid" 2>/dev/null; do
    n=$((n + 1))
    [ "$n" -lt 300 ] || fail "the replay did not end"
    sleep 0.1
done
wait "$pid" || fail "the window's run ended with status $? ($(cat korvane.out))"
INNER

xvfb-run -a -s "-screen 0 1280x1024x24" sh inside.sh "$exe"
if ! cmp -s headless.jsonl window.jsonl; then
    echo "xvfb_replay: the window's trace differs from the headless one"
    diff headless.jsonl window.jsonl | head -n 4 | cut -c 1-400
    exit 1
fi
echo "xvfb_replay: $(wc -l <window.jsonl) frames traced in the window as headless, through two stalls"
