#!/usr/bin/env bash
# Installs what building and running need, builds Vorplex (the program and its command-line GIF
# tool) and starts it. The program keeps its data (works, clips, settings) in
# ${XDG_DATA_HOME:-~/.local/share}/Vorplex, which it makes its start-up directory itself, whatever
# directory it is started from. Started again while it runs, it shows the running one's panel.
# Arguments go to the program (`bash scripts/run.sh --toggle`).
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo/scripts/lib/display.sh"
source "$repo/scripts/lib/build-programs.sh"

"$repo/scripts/install-deps.sh"
build_programs "$repo"

if ! command -v vorplex >/dev/null; then
    echo "Vorplex is built: $repo/build/app/vorplex (and $repo/build/tools/vorplex-gif/vorplex-gif)."
    echo "To have 'vorplex' and 'vorplex-gif' on your PATH and Vorplex in the application menu:"
    echo "  bash scripts/install-for-user.sh"
fi
ensure_display
"$repo/build/app/vorplex" "$@"
