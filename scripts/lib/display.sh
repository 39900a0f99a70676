# Sourced by the scripts that need an X display.
# start_private_display SIZE: starts an Xvfb display of SIZE (e.g. 1920x1080), exports DISPLAY and
# stops it when the calling script ends.
# start_two_monitor_display SIZE: the same, twice SIZE wide, split into two RandR monitors of SIZE
# side by side (the left one primary), as a desk of two monitors shows them to the programs.
# ensure_display: keeps the caller's $DISPLAY; without one it starts a private display and says so.
start_private_display() {
    local size=$1 fifo pid number
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # -noreset: the server would otherwise reset when its last client leaves, and the next test
    # process could fail to connect.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    pid=$!
    read -r -t 10 number <"$fifo" || true
    rm -f "$fifo"
    if [[ -z ${number:-} ]]; then
        echo "Could not start a private Xvfb display." >&2
        return 1
    fi
    export DISPLAY=":$number"
    VP_XVFB_PID=$pid
    trap 'kill "$VP_XVFB_PID" 2>/dev/null || true' EXIT
}

start_two_monitor_display() {
    local width=${1%x*} height=${1#*x}
    start_private_display "$((width * 2))x$height" || return 1
    # Xvfb has one output, named "screen": the first monitor takes it over, the second has none.
    xrandr --setmonitor M1 "$width/$((width / 4))x$height/$((height / 4))+0+0" screen >/dev/null &&
        xrandr --setmonitor M2 "$width/$((width / 4))x$height/$((height / 4))+$width+0" none \
            >/dev/null || {
        echo "Could not split the private display into two monitors." >&2
        return 1
    }
}

ensure_display() {
    if [[ -n ${DISPLAY:-} ]]; then
        return 0
    fi
    start_private_display 1920x1080
    echo "No \$DISPLAY: started a private Xvfb display $DISPLAY (1920x1080)."
}
