#!/bin/sh
# The include check: the project's own tree keeps the plan, and a tree with one include against
# it fails, naming the file, the line and the rule.
# Usage: sh include_check.sh KORVANE_EXE BUILD_DIR
set -eu
here=$(cd "$(dirname "$0")/../.." && pwd)
check="python3 $here/scripts/check-includes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failed=0

$check "$here/src" || { echo "include_check: the project's own tree breaks the plan"; failed=1; }

# case FILE INCLUDE EXPECTED: a tree of one allowed file plus FILE with INCLUDE must fail and
# say EXPECTED.
case_() {
    tree="$work/$1"
    rm -rf "$work/tree" && mkdir -p "$work/tree/platform" "$work/tree/$(dirname "$1")"
    printf '#pragma once\n' > "$work/tree/platform/host_calls.h"
    printf '#include "platform/host_calls.h"\n#include %s\n' "$2" > "$work/tree/$1"
    if $check "$work/tree" 2> "$work/err"; then
        echo "include_check: $1 including $2 passed the check"
        failed=1
    elif ! grep -qF "$3" "$work/err"; then
        echo "include_check: $1 including $2: expected '$3', got: $(cat "$work/err")"
        failed=1
    fi
}

case_ platform/services.cpp '"host/headless/headless_host.h"' \
    "platform/services.cpp:2: includes 'host/headless/headless_host.h': platform/ may include only platform/"
case_ play/laser.cpp '"flow/game_flow.h"' \
    "play/laser.cpp:2: includes 'flow/game_flow.h': play/ may include only play/, cave/, platform/, screen/ and state/"
case_ state/game_state.cpp '"play/laser.h"' "state/ may include only state/ and platform/"
case_ cave/cave.cpp '"screen/images.h"' "cave/ may include only cave/, platform/ and state/"
case_ host/headless/headless_host.cpp '"play/laser.h"' \
    "host/headless/ may include only host/headless/, host/files/, host/shared/, flow/game_main.h, platform/host.h, platform/host_calls.h,"
# Of the platform, a host sees only the Host interface and the calls for hosts.
case_ host/sdl/sdl_window_host.cpp '"platform/services.h"' \
    "host/sdl/sdl_window_host.cpp:2: includes 'platform/services.h': host/sdl/ may include only"
case_ host/shared/screen_frame.cpp '"platform/machine.h"' "includes 'platform/machine.h': host/shared/ may include only"
case_ host/headless/headless_host.cpp '<SDL.h>' "includes <SDL.h>: only the window (host/sdl/) may"
case_ play/frame_loop.cpp '<SDL2/SDL.h>' "only the window (host/sdl/) may"
case_ host/sdl/sdl_window_host.cpp '<emscripten.h>' "only the page (host/web/) may"
case_ host/sdl/sdl_window_host.cpp '<CLI/CLI.hpp>' "only the program (host/program/) may"
case_ host/shared/screen_frame.cpp '<png.h>' "only the files room (host/files/) may"
case_ host/program/command_line.cpp '<X11/Xlib.h>' "only the window (host/sdl/) may"
# Rooms stand on the rooms below them, never beside or above.
case_ host/files/settings.cpp '"host/program/recording.h"' "host/files/ may include only host/files/, host/shared/"
case_ host/shared/key_script.cpp '"host/files/line_file.h"' "host/shared/ may include only host/shared/, flow/"
case_ host/web/web_host.cpp '"host/sdl/pacer.h"' "host/web/ may include only host/web/, host/shared/"
case_ platform/graphics.cpp '"../fuzz/pcx_fixtures.h"' "reaches out of the source tree"
case_ tools/picgen.cpp '"platform/machine.h"' "tools/picgen.cpp: a folder outside the plan"

# A host that reads the Machine's fields or writes the BIOS area by hand.
rm -rf "$work/tree" && mkdir -p "$work/tree/host/web" "$work/tree/host/program"
printf 'void f() {\n    feed(pc::machine().deadline_us);\n}\n' > "$work/tree/host/web/web_host.cpp"
printf 'void g() { pc::set_bios_word(0x1C, 0x1E); }\n' > "$work/tree/host/program/recording.cpp"
if $check "$work/tree" 2> "$work/err"; then
    echo "include_check: a host reading the Machine passed the check"
    failed=1
fi
for expected in "host/web/web_host.cpp:2: names machine()" \
    "host/program/recording.cpp:1: names set_bios_word"; do
    grep -qF "$expected" "$work/err" || {
        echo "include_check: expected '$expected', got: $(cat "$work/err")"
        failed=1
    }
done

# What the plan allows passes.
rm -rf "$work/tree" && mkdir -p "$work/tree/host/sdl" "$work/tree/host/web" "$work/tree/host/files" \
    "$work/tree/flow" "$work/tree/platform"
printf '#include <SDL.h>\n#include "platform/host.h"\n#include "flow/game_main.h"\n#include "host/files/settings.h"\n' \
    > "$work/tree/host/sdl/sdl_window_host.cpp"
printf '#include <emscripten.h>\n#include "state/trace_line.h"\n' > "$work/tree/host/web/web_main.cpp"
printf '#include <png.h>\n#include "host/shared/screen_frame.h"\n' > "$work/tree/host/files/screen_png.cpp"
printf '#include "play/laser.h"\n#include <cstdint>\n' > "$work/tree/flow/game_flow.cpp"
$check "$work/tree" 2> "$work/err" || {
    echo "include_check: an allowed tree failed: $(cat "$work/err")"
    failed=1
}
exit $failed
