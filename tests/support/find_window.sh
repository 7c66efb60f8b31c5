# Put at the head of the scripts that drive a real window under Xvfb. find_window SECONDS
# prints the id of the game's visible window once it is there, and fails after SECONDS.
# xdotool's own --sync gives up at the first X error, and a window that goes while it looks
# is one: Wine makes and drops windows of its own as it starts.
find_window() {
    tries=$(($1 * 5))
    while [ "$tries" -gt 0 ]; do
        found=$(xdotool search --onlyvisible --name '^Korvane( |$)' 2>/dev/null | head -n 1) || true
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        tries=$((tries - 1))
        sleep 0.2
    done
    return 1
}
