#!/bin/sh
# What the window costs the machine while the game plays: CPU time of the process as a share of
# one core, peak memory and threads, at speed 0 and speed 9, under Xvfb (no window manager).
# The game is started by keys from xdotool, and the phase screens and the play-again question
# are answered as they come, so the cave scrolls for the whole measurement (keys other than the
# arrows, space and Esc do nothing in play).
#
# Usage: sh bench/window_cpu.sh KORVANE_EXE [SECONDS]
#   RENDER=software|opengl  the SDL renderer to force (default: the one the game picks)
#   FULL=1                  full screen (--fullscreen)
#   SCREEN=1920x1080        the Xvfb screen
#   SPEEDS="0 9"            the speeds to measure
set -eu
exe=$1
seconds=${2:-20}
screen=${SCREEN:-1920x1080}
speeds=${SPEEDS:-0 9}
render=${RENDER:-}
full=${FULL:-0}
for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null 2>&1 || { echo "window_cpu: $tool not installed" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

cat >"$work/inside.sh" <<'INNER'
set -eu
exe=$1 speed=$2 seconds=$3 render=$4 full=$5
[ -n "$render" ] && export SDL_RENDER_DRIVER="$render"
extra=""
[ "$full" = 1 ] && extra="--fullscreen"
SDL_AUDIODRIVER=dummy "$exe" --seed 1 --mute $extra >/dev/null 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Korvane' | head -n 1)
sleep 0.5
xdotool key --window "$wid" x
sleep 0.3
xdotool key --window "$wid" "$speed"
# The phase screen; after a game over, play again at the same speed.
( while kill -0 "$pid" 2>/dev/null; do
      for key in x y "$speed"; do
          xdotool key --window "$wid" "$key" 2>/dev/null || true
          sleep 0.2
      done
  done ) &
keeper=$!
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
sleep 2
t0=$(ticks)
sleep "$seconds"
t1=$(ticks)
hwm=$(awk '/^VmHWM/ {print $2}' "/proc/$pid/status")
threads=$(awk '/^Threads/ {print $2}' "/proc/$pid/status")
hz=$(getconf CLK_TCK)
kill "$keeper" 2>/dev/null || true
kill "$pid"
wait "$pid" 2>/dev/null || true
awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v m="$hwm" -v th="$threads" -v sp="$speed" \
    'BEGIN { printf "speed %s: %5.1f %% of a core, peak %5.1f MB, %s threads\n", sp, 100 * d / hz / s, m / 1024, th }'
INNER

for speed in $speeds; do
    xvfb-run -a -s "-screen 0 ${screen}x24" sh "$work/inside.sh" "$exe" "$speed" "$seconds" \
        "$render" "$full"
done
