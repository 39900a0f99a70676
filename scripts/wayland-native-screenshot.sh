#!/usr/bin/env bash
# The picture of the region picker on a Wayland desktop without XWayland, for the README: the
# end-to-end test of that desktop (scripts/lib/wayland.sh without XWayland, a native Wayland
# client's pattern on the screen) saves the screen, through the portal, while it draws a
# rectangle on the picker's window. Saves docs/wayland-native-picker.png.
# Anyone can run it again: bash scripts/wayland-native-screenshot.sh
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo"
cmake --preset dev >/dev/null
cmake --build build --target vp_test_e2e_wayland_native >/dev/null
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
VP_SCREENSHOTS=$shots bash scripts/wayland-test.sh build/tests/e2e/vp_test_e2e_wayland_native \
    --gtest_brief=1 >/dev/null
mkdir -p docs
cp "$shots/wayland-native-picker.png" docs/wayland-native-picker.png
echo "Saved docs/wayland-native-picker.png"
