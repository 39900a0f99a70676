#!/usr/bin/env bash
# Installs the Debian packages that building and running Vorplex need (scripts/debian-packages.txt)
# and are not installed yet; with --tests also those of the tests and checks
# (scripts/debian-test-packages.txt). Root runs apt-get itself; anyone else is told the one
# command to run with sudo. --list prints the packages it would consider, one a line, and
# installs nothing.
# Usage: scripts/install-deps.sh [--tests] [--list]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

lists=("$here/debian-packages.txt")
list_only=0
for arg in "$@"; do
    case $arg in
    --tests) lists+=("$here/debian-test-packages.txt") ;;
    --list) list_only=1 ;;
    *)
        echo "usage: scripts/install-deps.sh [--tests] [--list]" >&2
        exit 2
        ;;
    esac
done
mapfile -t wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "${lists[@]}" | grep -v '^$')

if ((list_only)); then
    printf '%s\n' "${wanted[@]}"
    exit 0
fi

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$pkg")
done
((${#missing[@]} == 0)) && exit 0

if ((EUID != 0)); then
    echo "Vorplex needs these Debian packages: ${missing[*]}" >&2
    echo "Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    echo "then run this command again." >&2
    exit 1
fi

echo "Installing ${#missing[@]} Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
