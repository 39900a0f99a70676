#!/usr/bin/env bash
# Builds the settings preview, shows the settings dialog and then the hotkey picker (with a
# composition chosen) on a private Xvfb display with a window manager, and saves screenshots of
# them to docs/settings-dialog.png and docs/hotkey-picker.png; the settings dialog in English to
# docs/settings-dialog-en.png.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
cmake --preset dev >/dev/null
cmake --build build --target vp_settings_preview

start_private_display 1024x768
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; kill "$VP_XVFB_PID" 2>/dev/null || true' EXIT
sleep 1
mkdir -p docs

shoot() { # shoot NAME ARGS...: runs the preview and grabs its window with the frame
    local name=$1 app
    shift
    LANG=${SHOT_LANG:-C.UTF-8} QT_QPA_PLATFORM=xcb build/tools/settings-preview/vp_settings_preview \
        "$@" --quit-after-ms 4000 &
    app=$!
    local id=""
    for _ in $(seq 50); do
        id=$(xdotool search --onlyvisible --name "${SHOT_TITLE:-^设置}" 2>/dev/null | head -1 || true)
        [[ -n $id ]] && break
        sleep 0.1
    done
    sleep 1.5
    # The frame the window manager put around the dialog, title bar included.
    local frame
    frame=$(xwininfo -id "$id" -children | awk '/Parent window id/ {print $4}')
    import -window "$frame" "docs/$name.png"
    wait "$app" || true
    echo "Saved docs/$name.png"
}

shoot settings-dialog
shoot hotkey-picker --picker
SHOT_LANG=en_US.UTF-8 SHOT_TITLE="^Settings" shoot settings-dialog-en
