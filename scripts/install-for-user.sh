#!/usr/bin/env bash
# Builds Vorplex and installs it for the current user alone, below ~/.local (no root needed once
# the packages are there): `vorplex` and `vorplex-gif` in ~/.local/bin, the menu entry (with its
# 录像/停止, 暂停/继续 and 取消录像 actions), the icons and the manual pages. The menu entry names
# the program by its full path, so it starts even where ~/.local/bin is not on the PATH yet.
# Remove it with `bash scripts/install-for-user.sh --uninstall`.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/scripts/lib/build-programs.sh"
prefix=${VORPLEX_USER_PREFIX:-$HOME/.local} # another prefix for trying it out
manifest="$prefix/share/vorplex/installed-files.txt"

if [[ ${1:-} == --uninstall ]]; then
    if [[ ! -f $manifest ]]; then
        echo "Vorplex is not installed below $prefix." >&2
        exit 1
    fi
    while IFS= read -r file; do
        rm -f -- "$file"
    done <"$manifest"
    rm -f -- "$manifest"
    rmdir --ignore-fail-on-non-empty "$prefix/share/vorplex" 2>/dev/null || true
    echo "Vorplex is removed from $prefix (your works stay in ${XDG_DATA_HOME:-$HOME/.local/share}/Vorplex)."
    exit 0
elif (($# > 0)); then
    echo "usage: bash scripts/install-for-user.sh [--uninstall]" >&2
    exit 2
fi

"$repo/scripts/install-deps.sh"
build_programs "$repo"
cmake --build "$repo/build" >/dev/null # the manual pages and icons the installation copies
cmake --install "$repo/build" --prefix "$prefix" >/dev/null
mkdir -p "$(dirname "$manifest")"
cp "$repo/build/install_manifest.txt" "$manifest"
entry="$prefix/share/applications/org.vorplex.Vorplex.desktop"
sed -i "s|^Exec=vorplex|Exec=$prefix/bin/vorplex|" "$entry"
command -v update-desktop-database >/dev/null && update-desktop-database -q "$prefix/share/applications" || true

echo "Installed: $prefix/bin/vorplex, $prefix/bin/vorplex-gif and the menu entry \"Vorplex\"."
case ":$PATH:" in
*":$prefix/bin:"*) ;;
*)
    echo "$prefix/bin is not on your PATH yet: it is after your next login on Debian and Ubuntu,"
    echo "or now with:  export PATH=\"$prefix/bin:\$PATH\""
    ;;
esac
