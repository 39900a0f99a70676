#!/usr/bin/env bash
# Installs the built program into a scratch prefix and checks it is laid out like a native
# program: the binary in bin/, a valid menu entry, the icon at every size, valid AppStream data.
# Usage: scripts/check-install.sh [build directory]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/bin/vorplex"
desktop-file-validate "$prefix/share/applications/org.vorplex.Vorplex.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.vorplex.Vorplex.metainfo.xml"
for size in 16 24 32 48 64 128 256; do
    test -f "$prefix/share/icons/hicolor/${size}x${size}/apps/org.vorplex.Vorplex.png"
done
test -f "$prefix/share/icons/hicolor/scalable/apps/org.vorplex.Vorplex.svg"
grep -qx 'Categories=AudioVideo;Recorder;Utility;' "$prefix/share/applications/org.vorplex.Vorplex.desktop"
echo "installation: bin/vorplex, menu entry, icons and AppStream data are in place"
