# Sourced by the run and test commands: makes sure an X display is there. Without $DISPLAY it
# starts a private Xvfb display, says so, and stops it when the calling script ends.
ensure_display() {
    if [[ -n ${DISPLAY:-} ]]; then
        return 0
    fi
    local fifo pid number
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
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
    echo "No \$DISPLAY: started a private Xvfb display $DISPLAY (1920x1080)."
}
