#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks it as a user meets it: lintian finds
# no errors and no warning or note that scripts/lintian-expected.txt does not explain, apt-get
# installs it, the installed programs print the package's version, vorplex-gif makes and reads a
# GIF, the menu entry and icon are where desktops look for them, the program starts on a private
# display until its panel shows and ends cleanly, and purging the package leaves nothing behind.
# Installs and removes the package, so it runs as root (or with sudo that asks no password).
# Usage: scripts/check-package.sh [build directory]
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib/display.sh
build=$(realpath "${1:-build}")
started=$SECONDS

as_root=()
if ((EUID != 0)); then
    if ! sudo -n true 2>/dev/null; then
        echo "check-package: installs a package, so it needs root or sudo without a password" >&2
        exit 1
    fi
    as_root=(sudo -n)
fi
# Waits for another apt or dpkg run to let go of the lock instead of failing at once.
apt_get() {
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300 "$@"
}
fail() {
    echo "check-package: $*" >&2
    exit 1
}

if dpkg-query -W -f='${Status}' vorplex 2>/dev/null | grep -q 'ok installed'; then
    fail "a vorplex package is installed already; remove it first (apt-get remove --purge vorplex)"
fi

scratch=$(mktemp -d)
installed=0
program_pid=
cleanup() {
    [[ -n $program_pid ]] && kill -KILL "$program_pid" 2>/dev/null
    ((installed)) && apt_get remove --purge vorplex >/dev/null 2>&1
    [[ -n ${VP_XVFB_PID:-} ]] && kill "$VP_XVFB_PID" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

# The build is reused: after a full build this makes nothing.
cmake --build "$build" --target vorplex vorplex-gif vp_man_pages vp_package_docs >/dev/null
rm -f "$build"/package/vorplex_*.deb
if ! (cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1); then
    cat "$scratch/cpack.log" >&2
    fail "cpack could not make the package"
fi
debs=("$build"/package/vorplex_*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    fail "expected one vorplex_*.deb in $build/package"
fi
deb=${debs[0]}

# The control data: a version that every other place agrees with, the build machine's
# architecture, the libraries dpkg-shlibdeps found and the font nothing links.
version=$(dpkg-deb -f "$deb" Version)
[[ $(dpkg-deb -f "$deb" Package) == vorplex ]] || fail "package name is not vorplex"
[[ $(dpkg-deb -f "$deb" Architecture) == "$(dpkg --print-architecture)" ]] ||
    fail "architecture $(dpkg-deb -f "$deb" Architecture) is not the build machine's"
[[ $(dpkg-deb -f "$deb" Section) == video ]] || fail "section is not video"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in fonts-noto-cjk libqt6widgets6 libc6; do
    grep -qE "(^|, )${needed}( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
done
changelog_version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
[[ $changelog_version == "$version" ]] ||
    fail "packaging/changelog's newest entry is $changelog_version, the package $version"
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in usr/bin/vorplex usr/bin/vorplex-gif usr/share/man/man1/vorplex.1.gz \
    usr/share/man/man1/vorplex-gif.1.gz usr/share/man/zh_CN/man1/vorplex.1.gz \
    usr/share/man/zh_CN/man1/vorplex-gif.1.gz usr/share/doc/vorplex/copyright \
    usr/share/doc/vorplex/changelog.gz; do
    grep -qx "\./$file" <<<"$contents" || fail "the package lacks /$file"
done

# lintian: no errors, and every warning or note explained in the expected list.
lintian --display-info --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>"$scratch/lintian.err" || true
grep -v 'running with root privileges' "$scratch/lintian.err" >&2 || true
if grep -q '^E: ' "$scratch/lintian.txt"; then
    cat "$scratch/lintian.txt" >&2
    fail "lintian reports errors"
fi
expected=$(sed -e 's/#.*//' scripts/lintian-expected.txt | awk 'NF == 1 {
    print "scripts/lintian-expected.txt: " $1 " has no reason" > "/dev/stderr"; exit 1 }
    NF > 1 {print $1}')
reported=$(awk '/^[WI]: / {print $3}' "$scratch/lintian.txt" | sort -u)
unexplained=$(grep -vxF -f <(echo "$expected") <<<"$reported" || true)
if [[ -n $unexplained ]]; then
    cat "$scratch/lintian.txt" >&2
    fail "lintian tags not in scripts/lintian-expected.txt: $(xargs <<<"$unexplained")"
fi
gone=$(grep -vxF -f <(echo "$reported") <<<"$expected" || true)
[[ -z $gone ]] || echo "lintian no longer reports (remove from scripts/lintian-expected.txt): $(xargs <<<"$gone")"
echo "lintian: no errors; expected: $(xargs <<<"$reported")"

apt_get install "$deb" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get could not install $deb"; }
installed=1
mapfile -t owned < <(dpkg -L vorplex)

# Both programs answer --version from the package's version; the program before it needs a
# display or its data folder (here a file, which no data folder can be made in).
[[ $(/usr/bin/vorplex-gif --version) == "vorplex-gif $version" ]] ||
    fail "vorplex-gif --version does not print $version"
touch "$scratch/not-a-folder"
answer=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/not-a-folder" \
    XDG_DATA_HOME="$scratch/not-a-folder" /usr/bin/vorplex --version 2>&1) ||
    fail "vorplex --version failed without a display or data folder: $answer"
[[ $answer == "vorplex $version" ]] || fail "vorplex --version printed '$answer', not $version"

# The installed engine packs two pictures into a clip, converts it and reads the GIF back.
convert -size 40x30 xc:red "$scratch/red.png"
convert -size 40x30 xc:blue "$scratch/blue.png"
/usr/bin/vorplex-gif pack --fps 4 "$scratch/work.clip" "$scratch/red.png" "$scratch/blue.png"
/usr/bin/vorplex-gif convert "$scratch/work.clip" "$scratch/work.gif" >/dev/null
info=$(/usr/bin/vorplex-gif info "$scratch/work.gif")
[[ $(head -n1 <<<"$info") == "frames 2 40x30 500" ]] || fail "vorplex-gif info on its GIF said: $info"

# The menu entry starts the installed program and names an icon of the hicolor theme.
entry=/usr/share/applications/org.vorplex.Vorplex.desktop
[[ -f $entry ]] || fail "no menu entry $entry"
desktop-file-validate "$entry"
# Every Exec line (the entry's own and its actions') starts the installed program.
while read -r exec_name; do
    [[ $(command -v "$exec_name") == /usr/bin/vorplex ]] || fail "the menu entry's Exec=$exec_name is not /usr/bin/vorplex"
done < <(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon=$(sed -n 's/^Icon=//p' "$entry")
for size in 16 24 32 48 64 128 256; do
    [[ -f /usr/share/icons/hicolor/${size}x${size}/apps/$icon.png ]] || fail "no ${size}px icon $icon"
done
[[ -f /usr/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon $icon"
release=$(grep -o -m1 '<release version="[^"]*"' /usr/share/metainfo/org.vorplex.Vorplex.metainfo.xml |
    sed 's/.*"\(.*\)"/\1/')
[[ $release == "$version" ]] || fail "the AppStream data's newest release is $release, the package $version"

# The installed program on a private display, with a data folder of its own, until its panel
# (titled Vorplex, 230 pixels wide) shows; then the session's TERM ends it and it saves.
start_private_display 1920x1080
trap cleanup EXIT
home=$scratch/home
mkdir -p "$home/share" "$home/run"
chmod 700 "$home/run"
(cd "$scratch" && exec env HOME="$home" XDG_DATA_HOME="$home/share" XDG_CONFIG_HOME="$home/config" \
    XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=xcb /usr/bin/vorplex >"$scratch/vorplex.log" 2>&1) &
program_pid=$!
panel_shows() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$program_pid" --name '^Vorplex$' 2>/dev/null); do
        xdotool getwindowgeometry --shell "$id" | grep -qx 'WIDTH=230' && return 0
    done
    return 1
}
deadline=$((SECONDS + 90))
until panel_shows; do
    kill -0 "$program_pid" 2>/dev/null || { cat "$scratch/vorplex.log" >&2; fail "vorplex ended before its panel showed"; }
    ((SECONDS < deadline)) || { cat "$scratch/vorplex.log" >&2; fail "no panel within 90 s"; }
    sleep 0.2
done
kill -TERM "$program_pid"
deadline=$((SECONDS + 60))
while kill -0 "$program_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "vorplex did not end within 60 s of TERM"
    sleep 0.2
done
code=0
wait "$program_pid" || code=$?
program_pid=
((code == 0)) || { cat "$scratch/vorplex.log" >&2; fail "vorplex ended with status $code on TERM"; }
[[ -f $home/share/Vorplex/Vorplex.ini ]] || fail "vorplex saved no settings in its data folder"

# Purged, nothing of it stays: its files are gone, and a folder it listed stays only when it
# holds what others put there or another package owns it.
apt_get remove --purge vorplex >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log" >&2; fail "apt-get could not remove vorplex"; }
installed=0
status=$(dpkg-query -W -f='${Status}' vorplex 2>/dev/null || true)
[[ -z $status || $status == *not-installed ]] || fail "dpkg still knows vorplex: $status"
for path in "${owned[@]}"; do
    [[ -e $path || -L $path ]] || continue
    [[ -d $path && ! -L $path ]] || fail "$path is left after the purge"
    if [[ -z $(ls -A "$path") ]] && ! dpkg -S "$path" >/dev/null 2>&1; then
        fail "the empty folder $path is left after the purge"
    fi
done

echo "package: $(basename "$deb") builds, installs, starts and purges cleanly ($((SECONDS - started)) s)"
