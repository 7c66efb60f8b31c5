#!/bin/sh
# Whole games through the executable: headless runs with seeded random keys (arrows, space, and
# '9' and 'y' for the prompts), FRAMES game frames each. Prints the frames per second of CPU time
# (user + system) and the peak memory of each run, as /usr/bin/time measures them.
# Usage: sh bench/throughput.sh [KORVANE_EXE] [FRAMES] [RUNS]     (make bench runs it)
set -eu

exe=${1:-./build/korvane}
frames=${2:-400000}
runs=${3:-3}

if [ ! -x "$exe" ]; then
    echo "throughput: no executable '$exe' (make build first)" >&2
    exit 1
fi
if [ ! -x /usr/bin/time ]; then
    echo "throughput: /usr/bin/time is missing (Debian package 'time')" >&2
    exit 1
fi

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT INT TERM

run=1
while [ "$run" -le "$runs" ]; do
    # Keys in about one frame in seven, on past the last frame so that a late prompt has answers.
    awk -v seed="$run" -v frames="$frames" 'BEGIN {
        srand(seed)
        split("up down left right space 9 y", keys, " ")
        printf "x 9 x"
        for (f = 1; f <= frames * 1.1; f++)
            if (rand() < 0.14) printf " @f%d %s", f, keys[1 + int(rand() * 7)]
        print ""
    }' >"$dir/keys"
    if ! /usr/bin/time -f "%U %S %M" -o "$dir/time" "$exe" --headless --seed "$run" \
        --keys-file "$dir/keys" --max-frames "$frames" >/dev/null 2>"$dir/err"; then
        echo "throughput: run $run failed:" >&2
        cat "$dir/err" >&2
        exit 1
    fi
    if [ -s "$dir/err" ]; then
        echo "throughput: run $run ended before frame $frames:" >&2
        cat "$dir/err" >&2
        exit 1
    fi
    read -r user sys rss <"$dir/time"
    awk -v run="$run" -v frames="$frames" -v user="$user" -v sys="$sys" -v rss="$rss" 'BEGIN {
        cpu = user + sys
        if (cpu < 0.01) cpu = 0.01
        printf "throughput run %d: %d frames in %.2f s of CPU time: %.0f frames per CPU second, peak memory %d KiB\n",
            run, frames, cpu, frames / cpu, rss
    }'
    run=$((run + 1))
done
