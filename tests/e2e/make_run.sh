#!/bin/sh
# make run, where no display is named: the game is built, and one line says that there is no
# display to play on, where the game is and how to play in a browser; no game runs headless.
# With a display, the game itself starts.
# Usage: sh make_run.sh KORVANE_EXE BUILD_DIR
set -eu
top=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
fail() {
    echo "make_run: $*"
    exit 1
}

# make run ends with the play script on the game it has just built.
# As typed at a shell, not inside another make (a package build's, which names its folders).
last=$(env -u MAKEFLAGS -u MAKELEVEL make -s -n -C "$top" run BUILD=somewhere 2>/dev/null | tail -n 1)
[ "$last" = "./scripts/play ./somewhere/korvane" ] || fail "make run ends with '$last'"

# A stand-in for the game, which notes that it ran.
mkdir "$work/build"
printf '#!/bin/sh\necho ran >"%s/ran"\n' "$work" >"$work/build/korvane"
chmod +x "$work/build/korvane"

env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$top/scripts/play" "$work/build/korvane" \
    >"$work/said" 2>&1 || fail "the play script failed without a display: $(cat "$work/said")"
[ ! -e "$work/ran" ] || fail "the game ran without a display"
[ "$(wc -l <"$work/said")" -eq 1 ] || fail "not one line: $(cat "$work/said")"
for words in "no display to play on" "the game is built at $work/build/korvane" "make serve"; do
    grep -qF "$words" "$work/said" || fail "the line does not say '$words': $(cat "$work/said")"
done

DISPLAY=:99 "$top/scripts/play" "$work/build/korvane" >/dev/null 2>&1
[ -e "$work/ran" ] || fail "the game did not start with a display"
echo "make_run: $(cat "$work/said")"
