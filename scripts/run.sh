#!/usr/bin/env bash
# Installs what is missing, builds Vorplex and starts it. Its data (works, clips, settings) lives
# in ${XDG_DATA_HOME:-~/.local/share}/Vorplex, which becomes its start-up directory.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/scripts/lib/display.sh"

"$repo/scripts/install-deps.sh"
cmake --preset dev -S "$repo" >/dev/null
cmake --build "$repo/build" --target vorplex

data="${XDG_DATA_HOME:-$HOME/.local/share}/Vorplex"
mkdir -p "$data"
cd "$data"
ensure_display
"$repo/build/app/vorplex" "$@"
