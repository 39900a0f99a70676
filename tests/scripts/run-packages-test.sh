#!/usr/bin/env bash
# What the run command installs: it is started on a machine where nothing is installed, with
# apt-get, dpkg-query and cmake replaced by stand-ins that record what they are asked and stop the
# build. It must install what building and running need (the private display and native Wayland
# windows included) and none of the test bench; the test command's list holds the rest.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$@" >>"$VP_TEST_LOG"
STUB
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "cmake $*" >>"$VP_TEST_LOG"
exit 1
STUB
chmod +x "$work/bin/"*
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

export VP_TEST_LOG="$work/log"
# As root the run command installs itself; as anyone else it only prints the sudo line, which
# names the same packages. Both are read.
if ((EUID == 0)); then
    PATH="$work/bin:$PATH" bash "$repo/scripts/run.sh" >/dev/null 2>&1 || true
    installed=$(grep '^install ' "$VP_TEST_LOG" | tr ' ' '\n' | grep -v '^-' | grep -v '^install$' || true)
else
    installed=$(PATH="$work/bin:$PATH" bash "$repo/scripts/run.sh" 2>&1 | grep 'sudo apt-get install' |
        tr ' ' '\n' | grep -v '^-' | grep -vE '^(sudo|apt-get|install)?$' || true)
fi
[[ -n $installed ]] || fail "the run command installed nothing"

for needed in qt6-base-dev qt6-webengine-dev libgif-dev libswscale-dev libpipewire-0.3-dev \
    fonts-noto-cjk qt6-wayland xvfb cmake g++; do
    grep -qx "$needed" <<<"$installed" || fail "the run command does not install $needed"
done
for bench in mutter xdg-desktop-portal-gnome wireplumber pipewire lintian clang clang-format \
    imagemagick ffmpeg openbox xdotool xclip libgtest-dev libgmock-dev libbenchmark-dev; do
    ! grep -qx "$bench" <<<"$installed" || fail "the run command installs the test bench's $bench"
done
# It builds without the tests where their frameworks are missing.
grep -q -- '-DVP_TESTS=OFF' "$VP_TEST_LOG" || fail "the run command configures the tests"

# The test command installs both lists, and each package is in one list only.
all=$(bash "$repo/scripts/install-deps.sh" --tests --list)
for pkg in $installed mutter lintian libgtest-dev xdotool; do
    grep -qx "$pkg" <<<"$all" || fail "the test command does not install $pkg"
done
twice=$(sort <<<"$all" | uniq -d)
[[ -z $twice ]] || fail "listed twice: $twice"
echo "the run command installs $(wc -l <<<"$installed") packages, the test command $(wc -l <<<"$all")"
