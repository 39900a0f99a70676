#!/usr/bin/env bash
# Runs a test program (with its arguments) on a private headless Wayland desktop with screen
# sharing: GNOME's (scripts/lib/wayland.sh); with --sway first, sway's (scripts/lib/sway.sh); with
# --desktop=kde first, KDE Plasma's (scripts/lib/kde.sh, XWayland included); with --xwayland next,
# one that runs XWayland too. Exits 77, which CTest counts as skipped, when that desktop cannot
# start on this machine, saying why; otherwise with the test's own status.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/wayland.sh"
start=start_headless_wayland
if [[ ${1:-} == --sway ]]; then
    source "$(dirname "${BASH_SOURCE[0]}")/lib/sway.sh"
    start=start_headless_sway
    shift
fi
desktop=()
if [[ ${1:-} == --desktop=kde ]]; then
    source "$(dirname "${BASH_SOURCE[0]}")/lib/kde.sh"
    start=start_headless_kde
    shift
fi
if [[ ${1:-} == --xwayland ]]; then # the desktop runs XWayland too, as a session does
    desktop=(1280x720 xwayland)
    shift
fi
if ! "$start" "${desktop[@]}"; then
    echo "SKIPPED: no headless Wayland desktop here: $VP_WAYLAND_PROBLEM" >&2
    exit 77
fi
status=0
"$@" || status=$?
exit "$status"
