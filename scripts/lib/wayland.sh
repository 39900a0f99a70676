# Sourced by the scripts and tests that need a Wayland desktop with screen sharing.
# start_headless_wayland [SIZE] [xwayland]: starts, in a private runtime folder and on a private session bus,
# a headless GNOME compositor (mutter) with one virtual monitor of SIZE (default 1280x720),
# PipeWire with WirePlumber, and the desktop portal with its GNOME backend. The portal's
# permission store is seeded with a screen-cast grant, so no sharing dialog is shown to a client
# that passes the restore token in VP_SCREENCAST_TOKEN. Exports XDG_RUNTIME_DIR,
# DBUS_SESSION_BUS_ADDRESS, WAYLAND_DISPLAY, XDG_SESSION_TYPE and VP_SCREENCAST_TOKEN; everything
# is stopped when the calling shell exits. Returns 1 with the reason in VP_WAYLAND_PROBLEM when
# the desktop cannot start on this machine. No GPU is needed: mutter's surfaceless renderer hands
# out shared-memory pictures. With "xwayland", mutter also runs XWayland, as a desktop session
# does, and DISPLAY and XAUTHORITY point at it.
VP_WAYLAND_PIDS=()

stop_headless_wayland() {
    local pid
    for ((i = ${#VP_WAYLAND_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${VP_WAYLAND_PIDS[i]}
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${VP_WAYLAND_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    VP_WAYLAND_PIDS=()
    if [[ -n ${VP_WAYLAND_DIR:-} && -d $VP_WAYLAND_DIR ]]; then
        # The bus may have started the document portal on demand, which mounts its file system
        # in the runtime folder and outlives the bus by a moment: unmount it before removing.
        if mountpoint -q "$VP_WAYLAND_DIR/doc" 2>/dev/null; then
            fusermount3 -u -z "$VP_WAYLAND_DIR/doc" 2>/dev/null ||
                umount -l "$VP_WAYLAND_DIR/doc" 2>/dev/null || true
        fi
        rm -rf "$VP_WAYLAND_DIR" 2>/dev/null || true
    fi
}

# _vp_wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
_vp_wait_until() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        if ((SECONDS >= deadline)); then
            return 1
        fi
        sleep 0.1
    done
}

_vp_bus_has() {
    [[ $(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null) == "(true,)" ]]
}

_vp_wayland_fail() {
    VP_WAYLAND_PROBLEM=$1
    echo "headless Wayland desktop: $1" >&2
    if [[ -n ${VP_WAYLAND_DIR:-} ]]; then
        tail -n 5 "$VP_WAYLAND_DIR"/*.log 2>/dev/null >&2 || true
    fi
    stop_headless_wayland
    return 1
}

# _vp_desktop_begin DESKTOP WAYLAND_DISPLAY: a private runtime folder, state folders and session bus
# for a test desktop, as XDG_CURRENT_DESKTOP=DESKTOP.
_vp_desktop_begin() {
    VP_WAYLAND_DIR=$(mktemp -d /tmp/vorplex-wayland.XXXXXX)
    chmod 700 "$VP_WAYLAND_DIR"
    trap stop_headless_wayland EXIT
    export XDG_RUNTIME_DIR=$VP_WAYLAND_DIR
    export DBUS_SESSION_BUS_ADDRESS=unix:path=$VP_WAYLAND_DIR/bus
    export XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=$1
    export WAYLAND_DISPLAY=$2
    unset DISPLAY
    # The portals and PipeWire keep their state below these; nothing of the user's is touched.
    export XDG_CONFIG_HOME=$VP_WAYLAND_DIR/config XDG_STATE_HOME=$VP_WAYLAND_DIR/state
    export XDG_DATA_HOME=$VP_WAYLAND_DIR/data
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_DATA_HOME"

    dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" \
        >"$VP_WAYLAND_DIR/dbus.log" 2>&1 &
    VP_WAYLAND_PIDS+=($!)
    _vp_wait_until 10 _vp_bus_has org.freedesktop.DBus || {
        _vp_wayland_fail "the session bus did not start"
        return 1
    }
}

# _vp_need TOOL...: VP_WAYLAND_PROBLEM and 1 when one of them is not installed.
_vp_need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            VP_WAYLAND_PROBLEM="$tool is not installed (scripts/install-deps.sh --tests installs it)"
            echo "headless Wayland desktop: $VP_WAYLAND_PROBLEM" >&2
            return 1
        fi
    done
}

# _vp_start_sharing BACKEND_BUS_NAME BACKEND_PROGRAM: PipeWire with WirePlumber, the permission
# store, the portal backend and the desktop portal, on the desktop's bus.
_vp_start_sharing() {
    local libexec=/usr/libexec
    pipewire >"$VP_WAYLAND_DIR/pipewire.log" 2>&1 &
    VP_WAYLAND_PIDS+=($!)
    _vp_wait_until 10 test -S "$XDG_RUNTIME_DIR/pipewire-0" || {
        _vp_wayland_fail "PipeWire did not start"
        return 1
    }
    wireplumber >"$VP_WAYLAND_DIR/wireplumber.log" 2>&1 &
    VP_WAYLAND_PIDS+=($!)
    _vp_wait_until 10 bash -c 'wpctl status | grep -q WirePlumber' || {
        _vp_wayland_fail "WirePlumber did not start"
        return 1
    }

    $libexec/xdg-permission-store >"$VP_WAYLAND_DIR/permission-store.log" 2>&1 &
    VP_WAYLAND_PIDS+=($!)
    _vp_wait_until 10 _vp_bus_has org.freedesktop.impl.portal.PermissionStore || {
        _vp_wayland_fail "the permission store did not start"
        return 1
    }
    "$2" >"$VP_WAYLAND_DIR/portal-backend.log" 2>&1 &
    VP_WAYLAND_PIDS+=($!)
    _vp_wait_until 10 _vp_bus_has "$1" || {
        _vp_wayland_fail "the portal backend $1 did not start"
        return 1
    }
    $libexec/xdg-desktop-portal >"$VP_WAYLAND_DIR/portal.log" 2>&1 &
    VP_WAYLAND_PIDS+=($!)
    _vp_wait_until 10 _vp_bus_has org.freedesktop.portal.Desktop || {
        _vp_wayland_fail "the desktop portal did not start"
        return 1
    }
}

# _vp_seed_screencast_grant RESTORE_DATA: a grant for unsandboxed programs (app id "") with a
# restore token, as the portal stores one after the backend's dialog; exports the token as
# VP_SCREENCAST_TOKEN. The token must be a UUID.
_vp_seed_screencast_grant() {
    VP_SCREENCAST_TOKEN=$(cat /proc/sys/kernel/random/uuid)
    export VP_SCREENCAST_TOKEN
    gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore \
        --object-path /org/freedesktop/impl/portal/PermissionStore \
        --method org.freedesktop.impl.portal.PermissionStore.Set screencast true \
        "$VP_SCREENCAST_TOKEN" "{'': ['yes']}" "$1" >/dev/null || {
        _vp_wayland_fail "the screen-cast grant could not be stored"
        return 1
    }
}

start_headless_wayland() {
    local size=${1:-1280x720} x11=--no-x11 libexec=/usr/libexec
    if [[ ${2:-} == xwayland ]]; then
        x11=
        command -v Xwayland >/dev/null || {
            VP_WAYLAND_PROBLEM="Xwayland is not installed (scripts/install-deps.sh --tests installs it)"
            echo "headless Wayland desktop: $VP_WAYLAND_PROBLEM" >&2
            return 1
        }
    fi
    VP_WAYLAND_PROBLEM=
    _vp_need dbus-daemon gdbus mutter pipewire wireplumber wpctl $libexec/xdg-permission-store \
        $libexec/xdg-desktop-portal $libexec/xdg-desktop-portal-gnome || return 1
    _vp_desktop_begin GNOME vorplex-wayland-0 || return 1

    # shellcheck disable=SC2086 # no X11 option when XWayland is wanted
    mutter --headless --virtual-monitor "$size" --wayland $x11 \
        --wayland-display "$WAYLAND_DISPLAY" >"$VP_WAYLAND_DIR/mutter.log" 2>&1 &
    VP_WAYLAND_PIDS+=($!)
    _vp_wait_until 20 _vp_bus_has org.gnome.Mutter.ScreenCast || {
        _vp_wayland_fail "mutter did not start as a headless compositor"
        return 1
    }
    [[ -S $XDG_RUNTIME_DIR/$WAYLAND_DISPLAY ]] || {
        _vp_wayland_fail "mutter opened no Wayland socket"
        return 1
    }

    if [[ -z $x11 ]]; then
        # mutter names the X display it chose in its log; X clients need its cookie even as root.
        _vp_wait_until 20 grep -q "Using public X11 display" "$VP_WAYLAND_DIR/mutter.log" || {
            _vp_wayland_fail "mutter started no XWayland"
            return 1
        }
        DISPLAY=$(sed -n 's/.*Using public X11 display \(:[0-9]*\).*/\1/p' \
            "$VP_WAYLAND_DIR/mutter.log" | head -n 1)
        local cookies=("$VP_WAYLAND_DIR"/.mutter-Xwaylandauth.*)
        XAUTHORITY=${cookies[0]}
        export DISPLAY XAUTHORITY
        _vp_wait_until 20 xdpyinfo || {
            _vp_wayland_fail "XWayland on $DISPLAY does not answer"
            return 1
        }
    fi

    _vp_start_sharing org.freedesktop.impl.portal.desktop.gnome \
        $libexec/xdg-desktop-portal-gnome || return 1

    # The virtual monitor, the pointer hidden, as the GNOME backend stores it after its dialog.
    _vp_seed_screencast_grant \
        "<('GNOME', uint32 1, <(int64 0, int64 0, [(uint32 0, uint32 1, <'MetaVendor:MetaVirtualMonitor:0x00'>)])>)>"
}
