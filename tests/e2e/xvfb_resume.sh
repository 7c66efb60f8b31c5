#!/bin/sh
# A window game killed mid-game (SIGKILL) is offered back on the next start, and resumed it
# comes back paused at the moment it stopped: the same picture as the killed window showed, and
# the trace of the resumed run goes through the same frames, scores, lives and clock. A run that
# then ends as games end leaves nothing to resume.
# Usage: sh xvfb_resume.sh KORVANE_EXE BUILD_DIR
set -eu
support=$(cd "$(dirname "$0")/../support" && pwd)
exe=$1
for tool in xvfb-run xdotool xwd; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "xvfb_resume: $tool is not installed (scripts/install-deps test installs it)"
        exit 1
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

cat "$support/find_window.sh" >inside.sh
cat >>inside.sh <<'INNER'
set -eu
exe=$1
export XDG_CONFIG_HOME="$PWD/config" HOME="$PWD" SDL_AUDIODRIVER=dummy
journal=config/korvane/korvane.resume
pid=""
reader=""
fail() {
    echo "xvfb_resume: $*"
    [ -z "$pid" ] || kill -9 "$pid" 2>/dev/null || true
    # A reader whose game never opened the FIFO would wait on it for ever.
    [ -z "$reader" ] || kill "$reader" 2>/dev/null || true
    exit 1
}
# Starts the game with its trace streamed through FIFO $1 into file $2; sets pid and wid.
start() {
    fifo=$1 out=$2
    shift 2
    mkfifo "$fifo"
    cat "$fifo" >"$out" &
    reader=$!
    "$exe" --mute --scale 2 --trace "$fifo" "$@" >>korvane.out 2>&1 &
    pid=$!
    wid=$(find_window 20) || true
    [ -n "$wid" ] || fail "no window appeared"
}
# Waits (up to 10 s) for the window's title to begin with $1.
await_title() {
    n=0
    until xdotool getwindowname "$wid" | grep -q "^$1"; do
        n=$((n + 1))
        [ "$n" -lt 100 ] || fail "the title never began '$1': $(xdotool getwindowname "$wid")"
        sleep 0.1
    done
}
# Waits (up to 20 s) for file $1 to have $2 lines.
await_lines() {
    n=0
    until [ "$(wc -l <"$1")" -ge "$2" ]; do
        n=$((n + 1))
        [ "$n" -lt 200 ] || fail "$1 never reached $2 lines"
        sleep 0.1
    done
}
key() { xdotool key --window "$wid" "$@"; }

# A game at speed 9: the title, the speed, the phase screen, then the ship moved and firing,
# paused, seen, and killed.
start killed.fifo killed.jsonl --seed 3
sleep 0.5
key x
sleep 0.3
key 9
# The phase screen empties the keyboard before it waits; in play x does nothing.
for i in 1 2 3 4 5 6; do
    sleep 0.3
    key x
done
await_lines killed.jsonl 40
xdotool keydown --window "$wid" Up
sleep 0.3
xdotool keyup --window "$wid" Up
key space
await_lines killed.jsonl 60
key Pause
await_title "Korvane (paused)"
sleep 0.5
xwd -silent -id "$wid" >killed.xwd
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
[ -s "$journal" ] || fail "the killed game left nothing to resume"

# The next start asks; Y resumes, and the game comes back paused where it was.
start resumed.fifo resumed.jsonl
sleep 0.5
key y
await_title "Korvane (paused)"
n=0
until xwd -silent -id "$wid" >resumed.xwd && cmp -s killed.xwd resumed.xwd; do
    n=$((n + 1))
    [ "$n" -lt 50 ] || fail "the resumed window does not show what the killed one showed"
    sleep 0.1
done
# Pause plays on; Esc ends the game and N answers the play-again question: a normal end.
key Pause
n=0
while xwd -silent -id "$wid" >playing.xwd && cmp -s killed.xwd playing.xwd; do
    n=$((n + 1))
    [ "$n" -lt 50 ] || fail "the resumed game does not play on"
    sleep 0.1
done
key Escape
sleep 0.5
key n
n=0
while kill -0 "$pid" 2>/dev/null; do
    n=$((n + 1))
    [ "$n" -lt 100 ] || fail "the resumed game did not end"
    sleep 0.1
done
wait "$pid" || fail "the resumed game ended with status $?"
pid=""
[ ! -e "$journal" ] || fail "a game that ended normally was kept for resuming"

# The resumed run went through the killed run's frames byte for byte, the machine's clock too
# (the killed trace as far as it was written before the kill).
killed=$(wc -l <killed.jsonl)
head -n "$killed" killed.jsonl >killed.txt
head -n "$killed" resumed.jsonl >resumed.txt
[ "$killed" -ge 40 ] || fail "the killed game's trace has only $killed frames"
cmp -s killed.txt resumed.txt || fail "the resumed game's frames differ from the killed one's"
INNER

xvfb-run -a -s "-screen 0 1280x1024x24" sh inside.sh "$exe"
echo "xvfb_resume: killed, resumed paused at the same picture and frames, ended with nothing kept"
