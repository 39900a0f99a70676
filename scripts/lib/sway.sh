# Sourced by the scripts and tests that need a wlroots desktop with screen sharing.
# start_headless_sway [SIZE] [xwayland]: starts, in a private runtime folder and on a private
# session bus, sway with one headless output of SIZE (default 1280x720) drawn in software,
# PipeWire with WirePlumber, and the desktop portal with xdg-desktop-portal-wlr as its screen-cast
# backend, set to share that output without asking. The permission store is seeded with a grant
# for it, as after an earlier sharing, so a client passing the restore token in
# VP_SCREENCAST_TOKEN is not asked either. Exports what start_headless_wayland exports; with
# "xwayland", sway also offers XWayland and DISPLAY points at it. Everything is stopped when the
# calling shell exits. Returns 1 with the reason in VP_WAYLAND_PROBLEM when the desktop cannot
# start on this machine.
# shellcheck source=scripts/lib/wayland.sh
source "$(dirname "${BASH_SOURCE[0]}")/wayland.sh"

# sway refuses to start as root (it could not drop the rights it keeps), so under root it runs
# as this user, in a runtime folder of its own; everything else runs as the caller.
VP_SWAY_USER=nobody

# The name sway gives its headless output; the portal backend is told to share it.
VP_SWAY_OUTPUT=HEADLESS-1

start_headless_sway() {
    local size=${1:-1280x720} libexec=/usr/libexec xwayland=disable as_user=()
    VP_WAYLAND_PROBLEM=
    if [[ ${2:-} == xwayland ]]; then
        xwayland=enable
        _vp_need_tools Xwayland xdpyinfo xhost || return 1
    fi
    _vp_need_tools dbus-daemon gdbus sway pipewire wireplumber wpctl \
        $libexec/xdg-permission-store $libexec/xdg-desktop-portal \
        $libexec/xdg-desktop-portal-wlr || return 1
    if ((EUID == 0)); then
        _vp_need_tools setpriv || return 1
        id "$VP_SWAY_USER" >/dev/null 2>&1 || {
            VP_WAYLAND_PROBLEM="sway will not run as root, and there is no user $VP_SWAY_USER to run it as"
            echo "headless Wayland desktop: $VP_WAYLAND_PROBLEM" >&2
            return 1
        }
        as_user=(setpriv --reuid="$VP_SWAY_USER" --regid="$(id -g "$VP_SWAY_USER")" --clear-groups)
    fi
    [[ -f ${VP_SWAY_PORTAL_PRELOAD:-} ]] || {
        VP_WAYLAND_PROBLEM="VP_SWAY_PORTAL_PRELOAD names no shim for the portal backend (the tests build it: vp_wayland_screencopy_shm)"
        echo "headless Wayland desktop: $VP_WAYLAND_PROBLEM" >&2
        return 1
    }
    _vp_start_session sway || return 1

    VP_WAYLAND_USER_DIR=$(mktemp -d /tmp/vorplex-sway.XXXXXX)
    chmod 700 "$VP_WAYLAND_USER_DIR"
    cat >"$VP_WAYLAND_USER_DIR/config" <<CONFIG
output $VP_SWAY_OUTPUT mode $size position 0 0
xwayland $xwayland
exec echo "\$DISPLAY" >$VP_WAYLAND_USER_DIR/display
CONFIG
    ((EUID != 0)) || chown -R "$VP_SWAY_USER:" "$VP_WAYLAND_USER_DIR"
    # No GPU and no input devices: headless outputs drawn by pixman into shared memory.
    env -i PATH="$PATH" HOME="$VP_WAYLAND_USER_DIR" XDG_RUNTIME_DIR="$VP_WAYLAND_USER_DIR" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        "${as_user[@]}" sway -c "$VP_WAYLAND_USER_DIR/config" >"$VP_WAYLAND_DIR/sway.log" 2>&1 &
    VP_WAYLAND_PIDS+=($!)
    _vp_wait_until 20 test -s "$VP_WAYLAND_USER_DIR/display" || {
        _vp_wayland_fail "sway did not start as a headless compositor"
        return 1
    }
    local sockets=("$VP_WAYLAND_USER_DIR"/wayland-*[0-9])
    [[ -S ${sockets[0]} ]] || {
        _vp_wayland_fail "sway opened no Wayland socket"
        return 1
    }
    # The caller's clients find sway's socket in their own runtime folder.
    ln -s "${sockets[0]}" "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"

    if [[ $xwayland == enable ]]; then
        # sway starts XWayland at the first X client. XWayland takes no cookie and lets in only
        # its own user, who lets the caller in.
        DISPLAY=$(cat "$VP_WAYLAND_USER_DIR/display")
        export DISPLAY
        unset XAUTHORITY
        if [[ -z $DISPLAY ]] ||
            ! _vp_wait_until 20 "${as_user[@]}" xhost "+si:localuser:$(id -un)" ||
            ! _vp_wait_until 20 xdpyinfo; then
            _vp_wayland_fail "sway's XWayland does not answer"
            return 1
        fi
    fi

    _vp_start_pipewire || return 1
    mkdir -p "$XDG_CONFIG_HOME/xdg-desktop-portal-wlr"
    cat >"$XDG_CONFIG_HOME/xdg-desktop-portal-wlr/config" <<CONFIG
[screencast]
output_name=$VP_SWAY_OUTPUT
chooser_type=none
CONFIG
    # Drawing in software, sway describes no DMA-BUF for its screen copies, and the backend
    # starts no screen cast without one: the tests' shim describes one (see
    # tests/platform/wayland/ScreencopyShmShim.cpp), and the stream has shared-memory buffers.
    _vp_start_portal wlr org.freedesktop.impl.portal.desktop.wlr \
        env LD_PRELOAD="$VP_SWAY_PORTAL_PRELOAD" $libexec/xdg-desktop-portal-wlr -l INFO || return 1
    # The wlroots backend's record: the output by name.
    _vp_store_grant "<('wlroots', uint32 1, <{'output_name': <'$VP_SWAY_OUTPUT'>}>)>"
}
