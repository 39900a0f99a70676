#!/usr/bin/env bash
# Installs what is missing, builds Vorplex and starts it. The program keeps its data (works, clips,
# settings) in ${XDG_DATA_HOME:-~/.local/share}/Vorplex, which it makes its start-up directory
# itself, whatever directory it is started from. Started again while it runs, it shows the
# running one's panel.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/scripts/lib/display.sh"

"$repo/scripts/install-deps.sh"
cmake --preset dev -S "$repo" >/dev/null
cmake --build "$repo/build" --target vorplex

ensure_display
"$repo/build/app/vorplex" "$@"
