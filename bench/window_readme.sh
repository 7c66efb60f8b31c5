#!/bin/sh
# The README's row of the window's cost, measured now: bench/window_cpu.sh on the game's own
# renderer, in the window at its default size and full screen, and the row rewritten in place
# with what it gave (the README is replaced only once the row is complete).
# Usage: sh bench/window_readme.sh KORVANE_EXE README
set -eu
[ $# -eq 2 ] || { echo "usage: window_readme.sh KORVANE_EXE README" >&2; exit 2; }
exe=$1 readme=$2
here=$(cd "$(dirname "$0")" && pwd)
grep -q '^| the window under Xvfb' "$readme" || { echo "window_readme: no window row in $readme" >&2; exit 1; }
rows=$(RENDERS=default FULLS="0 1" SPEEDS="0 9" sh "$here/window_cpu.sh" "$exe" | tail -n 2)
echo "$rows"
# Columns: executable renderer window speed0 speed9 peakMB threads titlems.
figures=$(echo "$rows" | awk '
    { cpu0[NR] = $4; cpu9[NR] = $5; mb[NR] = $6; th = $7 > th ? $7 : th; ms[NR] = $8 }
    function pc(s) { sub(/%$/, "", s); return s " %" }
    END {
        if (NR != 2) exit 1
        printf "%s / %s and %s / %s of a core; %d MB and %d MB, %s threads; %s ms and %s ms",
            pc(cpu0[1]), pc(cpu9[1]), pc(cpu0[2]), pc(cpu9[2]), mb[1] + 0.5, mb[2] + 0.5, th,
            ms[1], ms[2]
    }') || { echo "window_readme: the benchmark gave no figures" >&2; exit 1; }
tmp="$readme.window.$$"
awk -v figures="$figures" '
    /^\| the window under Xvfb/ {
        print "| the window under Xvfb, no graphics card, `pc` machine (`make bench-window`: `bench/window_cpu.sh`, 20 s a speed): CPU at speed 0 / speed 9, at the default size (1280x960 on 1920x1080) and full screen; peak memory; threads; title on screen after start (median of five) | " figures " |"
        next
    }
    { print }' "$readme" >"$tmp" && mv "$tmp" "$readme"
