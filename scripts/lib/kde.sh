# Sourced by the tests that need a KDE Plasma desktop (scripts/wayland-test.sh --desktop=kde).
# start_headless_kde [SIZE]: starts, in a private runtime folder and on a private session bus
# (the helpers of scripts/lib/wayland.sh), a headless KWin with one virtual output of SIZE (default
# 1280x720) and XWayland, PipeWire with WirePlumber, and the desktop portal with its KDE backend,
# with a screen-cast grant of the output whose token is VP_SCREENCAST_TOKEN.
# KWin holds the desktop's global shortcuts itself (org.kde.kglobalaccel); its screen casts carry
# pictures only with the tests' shim loaded into it (VP_KWIN_PRELOAD). Exports what
# start_headless_wayland exports, DISPLAY for XWayland among it; everything is stopped when the
# calling shell exits. Returns 1 with the reason in VP_WAYLAND_PROBLEM when KDE cannot start here.
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"

VP_KDE_PORTAL=/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde

start_headless_kde() {
    local size=${1:-1280x720} kwin=kwin_wayland libexec=/usr/libexec
    VP_WAYLAND_PROBLEM=
    _vp_need_tools dbus-daemon gdbus kwin_wayland Xwayland pipewire wireplumber wpctl \
        $libexec/xdg-permission-store $libexec/xdg-desktop-portal "$VP_KDE_PORTAL" || return 1
    [[ -e /usr/lib/x86_64-linux-gnu/qt5/plugins/platforms/libqwayland-generic.so ]] || {
        VP_WAYLAND_PROBLEM="Qt 5's Wayland platform (qtwayland5), which KDE's portal runs on, is not installed"
        echo "headless KDE desktop: $VP_WAYLAND_PROBLEM" >&2
        return 1
    }
    _vp_start_session KDE || return 1
    # Debian gives kwin_wayland a file capability (to raise its own limits); where the sandbox
    # forbids running such files, a copy without it is the same program.
    if ! kwin_wayland --version >/dev/null 2>&1; then
        kwin=$VP_WAYLAND_DIR/kwin_wayland
        cp "$(command -v kwin_wayland)" "$kwin"
    fi
    # KWin's virtual output, drawn in software, sends its screen casts no frame by itself: the
    # tests give KWin a shim (vp_wayland_kwin_frames, named by VP_KWIN_PRELOAD) that does. Without
    # it the desktop still starts, for the tests that record nothing.
    local preload=()
    [[ -f ${VP_KWIN_PRELOAD:-} ]] && preload=(LD_PRELOAD="$VP_KWIN_PRELOAD")
    # KWin starts its XWayland and hands DISPLAY to the session program it runs: that program
    # writes it down and waits, and KWin ends when the calling shell stops it.
    env "${preload[@]}" "$kwin" --virtual --xwayland --width "${size%x*}" --height "${size#*x}" \
        --socket "$WAYLAND_DISPLAY" \
        "bash -c 'echo \"\$DISPLAY\" >\"$VP_WAYLAND_DIR/x11-display\"; exec sleep infinity'" \
        >"$VP_WAYLAND_DIR/kwin.log" 2>&1 &
    VP_WAYLAND_PIDS+=($!)
    _vp_wait_until 30 test -s "$VP_WAYLAND_DIR/x11-display" || {
        _vp_wayland_fail "KWin did not start as a headless compositor with XWayland"
        return 1
    }
    DISPLAY=$(<"$VP_WAYLAND_DIR/x11-display")
    export DISPLAY
    unset XAUTHORITY
    _vp_wait_until 20 xdpyinfo || {
        _vp_wayland_fail "XWayland on $DISPLAY does not answer"
        return 1
    }
    _vp_wait_until 10 _vp_bus_has org.kde.kglobalaccel || {
        _vp_wayland_fail "KWin holds no global shortcuts (org.kde.kglobalaccel)"
        return 1
    }
    # KDE's portal is a Qt program of the desktop: it runs on the Wayland session.
    _vp_start_pipewire || return 1
    QT_QPA_PLATFORM=wayland _vp_start_portal kde org.freedesktop.impl.portal.desktop.kde \
        "$VP_KDE_PORTAL" || return 1
    # KDE's backend keeps what it restores as a Qt 5 data stream of a map, and names an output by
    # its place on the desktop: {"outputs": ["0x0"], "windows": []}, the map's keys written last
    # first, each string as its UTF-16 length in bytes and its UTF-16 units, each value as its type
    # (11: a string list, 9: a list, 10: a string), a not-null byte and its data.
    local payload
    payload="$(_vp_u32 2) $(_vp_qt5_string windows) $(_vp_u32 11) 0x00 $(_vp_u32 0)"
    payload+=" $(_vp_qt5_string outputs) $(_vp_u32 9) 0x00 $(_vp_u32 1)"
    payload+=" $(_vp_u32 10) 0x00 $(_vp_qt5_string 0x0)"
    _vp_store_grant "<('KDE', uint32 1, <@ay [byte ${payload// /, }]>)>"
}

# _vp_u32 N: the four bytes of N, big-endian, as 0x.. words.
_vp_u32() {
    printf '0x%02x 0x%02x 0x%02x 0x%02x' $(($1 >> 24 & 255)) $(($1 >> 16 & 255)) \
        $(($1 >> 8 & 255)) $(($1 & 255))
}

# _vp_qt5_string TEXT: an ASCII string as a Qt 5 data stream writes it.
_vp_qt5_string() {
    local text=$1 i
    _vp_u32 $((${#text} * 2))
    for ((i = 0; i < ${#text}; i++)); do
        printf ' 0x00 0x%02x' "'${text:i:1}"
    done
}
