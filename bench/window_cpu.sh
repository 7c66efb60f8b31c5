#!/bin/sh
# What the window costs the machine while the game plays, under Xvfb (no window manager): CPU
# time of the process as a share of one core at speed 0 and speed 9, peak memory and threads,
# and how long after start the title is on screen. The game is started by keys from xdotool, and
# the phase screens and the play-again question are answered as they come, so the cave scrolls
# for most of the measurement (keys other than the arrows, space and Esc do nothing in play).
# One row for each executable, renderer and window; give two executables to compare builds.
#
# Usage: sh bench/window_cpu.sh KORVANE_EXE [KORVANE_EXE...]
#   SECONDS=20                    how long each speed is measured
#   RENDERS="default opengl software"
#                                 the SDL renderer: the one the game picks, or one forced
#                                 (opengl: the GL driver Xvfb gives, Mesa's software rasteriser)
#   FULLS="0 1"                   window at its default size (0), full screen (1)
#   SCREEN=1920x1080              the Xvfb screen
#   SPEEDS="0 9"                  the speeds to measure
set -eu
[ $# -ge 1 ] || { echo "usage: window_cpu.sh KORVANE_EXE [KORVANE_EXE...]" >&2; exit 2; }
seconds=${SECONDS:-20}
screen=${SCREEN:-1920x1080}
speeds=${SPEEDS:-0 9}
renders=${RENDERS:-default opengl software}
fulls=${FULLS:-0 1}
for tool in xvfb-run xdotool cc; do
    command -v "$tool" >/dev/null 2>&1 || { echo "window_cpu: $tool not installed" >&2; exit 2; }
done
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cc -O2 -o "$work/title_time" "$here/title_time.c" -lX11

cat >"$work/cpu.sh" <<'INNER'
set -eu
exe=$1 speed=$2 seconds=$3 full=$4
# Settings of its own, as on a first start: no size written back by an earlier run, and no game
# kept for resuming (the run keeps one as a player's does).
cfg=$(mktemp -d)
export XDG_CONFIG_HOME="$cfg"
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
rm -rf "$cfg"
awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v m="$hwm" -v th="$threads" \
    'BEGIN { printf "%.1f %.1f %s\n", 100 * d / hz / s, m / 1024, th }'
INNER

# The title's cyan cave floor at (163,168), where the window shows it: the median of five
# starts, with the sound device looked for as on a normal start.
cat >"$work/title.sh" <<'INNER'
set -eu
tool=$1 exe=$2 full=$3 screen=$4
extra=""
[ "$full" = 1 ] && extra="--fullscreen"
point=$(echo "$screen" | awk -F x -v full="$full" '{
    fx = 163.5 / 320; fy = 168.5 / 200
    if (full) {
        s = $1 / 320 < $2 / 240 ? $1 / 320 : $2 / 240
        fx = (($1 - 320 * s) / 2 + fx * 320 * s) / $1
        fy = (($2 - 240 * s) / 2 + fy * 240 * s) / $2
    }
    printf "%.4f %.4f", fx, fy }')
for i in 1 2 3 4 5; do
    cfg=$(mktemp -d)
    XDG_CONFIG_HOME="$cfg" "$tool" $point 00AAAA "$exe" --seed 1 $extra 2>/dev/null
    rm -rf "$cfg"
done | sort -n | sed -n 3p
INNER

printf '%-28s %-9s %-6s' executable renderer window
for speed in $speeds; do printf ' %9s' "speed $speed"; done
printf ' %8s %7s %8s\n' "peak MB" threads "title ms"
for exe in "$@"; do
    for render in $renders; do
        for full in $fulls; do
            if [ "$render" = default ]; then unset SDL_RENDER_DRIVER; else export SDL_RENDER_DRIVER="$render"; fi
            row="" peak=0 threads=0
            for speed in $speeds; do
                xvfb-run -a -s "-screen 0 ${screen}x24" sh "$work/cpu.sh" "$exe" "$speed" \
                    "$seconds" "$full" >"$work/cpu.txt"
                read -r cpu mb th <"$work/cpu.txt"
                row="$row $(printf '%8s%%' "$cpu")"
                peak=$(echo "$peak $mb" | awk '{print ($1 > $2 ? $1 : $2)}')
                threads=$(echo "$threads $th" | awk '{print ($1 > $2 ? $1 : $2)}')
            done
            title=$(xvfb-run -a -s "-screen 0 ${screen}x24" sh "$work/title.sh" "$work/title_time" \
                "$exe" "$full" "$screen")
            [ "$full" = 1 ] && where=full || where=window
            printf '%-28s %-9s %-6s %s %8s %7s %8s\n' "$(echo "$exe" | tail -c 28)" "$render" \
                "$where" "$row" "$peak" "$threads" "${title:-never}"
        done
    done
done
