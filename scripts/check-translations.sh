#!/usr/bin/env bash
# Fails when the translations lag behind the sources:
#  - a .ts in translations/ is not what lupdate makes of its area's sources (a shown text was
#    added, changed or removed without `cmake --build build --target update_translations`);
#  - an English translation is missing or marked unfinished;
#  - in an area that has joined the translations (the list below), a Chinese string literal
#    stands outside tr()/translate()/translatedText()/VP_TRANSLATE_NOOP() and is not one of the
#    exceptions below: a text a translation would never reach. Reported as file:line.
# Usage: scripts/check-translations.sh [ROOT]   (ROOT: the repository, by default this one)
set -euo pipefail
root=$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)

# The areas whose every shown text goes through the translations. An area joins with
# vp_add_translations(<target> <area>) in its CMakeLists.txt, its translations/<area>_en.ts, and
# its name here.
joined_areas=(update recording library web gifmaking)

# Chinese literals that are not shown texts, or must stay Chinese whatever the language:
# "path-glob|literal" (the literal as written between its quotes).
exceptions=(
    # vorplex --help: both languages written out, chosen by the terminal's locale before Qt
    'app/CommandLine.cpp|用法：vorplex [--toggle | --pause | --cancel]\n'
    'app/CommandLine.cpp|把屏幕上的一块区域录成小巧的动图（GIF）。\n'
    'app/CommandLine.cpp|  --toggle   开始或停止录像，与热键相同：在正在运行的 Vorplex 中，\n'
    'app/CommandLine.cpp|             或在一个新启动并立即开始录像的 Vorplex 中；\n'
    'app/CommandLine.cpp|             可在桌面的键盘设置中把它绑定到一个按键\n'
    'app/CommandLine.cpp|  --pause    暂停正在运行的 Vorplex 的录像，或继续录像\n'
    'app/CommandLine.cpp|  --cancel   丢弃正在运行的 Vorplex 的录像\n'
    'app/CommandLine.cpp|  --version  显示版本并退出\n'
    'app/CommandLine.cpp|  --help     显示本帮助并退出\n'
    'app/CommandLine.cpp|不带选项时启动 Vorplex，或显示已在运行的 Vorplex 的面板。\n'
    # Vorplex.ini's comments: the file reads the same whatever the language
    'settings/RecorderSettings.cpp|//帧率，必须是1到12之间的整数\nfps=%ld\n'
    'settings/RecorderSettings.cpp|//录像时倒计时时长，单位秒，必须是3、6、9、12、15、20、30、60其中之一\ntime=%ld\n'
    'settings/RecorderSettings.cpp|//保存gif文件的体积，单位兆，必须是1、2、3其中之一\nfileMega=%ld\n'
    'settings/RecorderSettings.cpp|//生成的动图最大宽度，100到800之间，1920表示自动，越大保存速度越慢，动图文件越大\n'
    'settings/RecorderSettings.cpp|//生成的动图最大高度，100到800之间，1080表示自动\nheightMax=%ld\n'
    'settings/RecorderSettings.cpp|//是否使用色彩抖动，使用色彩抖动的动图看上去颜色更丰富，但是生成速度慢并且会有'
    'settings/RecorderSettings.cpp|噪声感\ndither=%ld\n'
    'settings/RecorderSettings.cpp|//标题水印\nsign=%s\n'
    'settings/RecorderSettings.cpp|//开始录像前倒数的秒数，必须是0、3、5其中之一\ncountdown=%ld\n'
    'settings/RecorderSettings.cpp|//是否录下鼠标指针\ncursor=%ld\n'
    'settings/RecorderSettings.cpp|//动图生成时是否通知\nnotify=%ld\n'
    'settings/RecorderSettings.cpp|//画质优先：同样的体积下画面更清晰\nbest=%ld\n'
    'settings/RecorderSettings.cpp|//1、2、3以外的体积，单位兆，1到100之间，0表示使用fileMega\nmega=%ld\n'
    'settings/RecorderSettings.cpp|//界面语言：auto跟随桌面，zh中文，en英文\nlanguage=%s'
    '*|微软雅黑' # font faces, looked up by name
    '*|宋体'
    'library/ui/CMovieLibraryDlg.cpp|吧' # the forum button's mark: the forum is a Chinese site
)

joined_areas+=(app settings toolkit)

lupdate=${LUPDATE:-}
if [[ -z $lupdate ]]; then
    for candidate in /usr/lib/qt6/bin/lupdate "$(command -v lupdate6 || true)" \
        "$(command -v lupdate || true)"; do
        if [[ -n $candidate && -x $candidate ]]; then
            lupdate=$candidate
            break
        fi
    done
fi
if [[ -z $lupdate ]]; then
    echo "check-translations: lupdate not found (Debian package qt6-l10n-tools)" >&2
    exit 1
fi
mapfile -t options < <(grep -v '^#' "$root/translations/lupdate-options")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

shopt -s nullglob
for ts in "$root"/translations/*_*.ts; do
    name=$(basename "$ts" .ts)
    area=${name%_*}
    relative=translations/$name.ts
    if [[ ! -d $root/$area ]]; then
        echo "$relative: there is no folder $area/ for it" >&2
        status=1
        continue
    fi
    mapfile -t sources < <(cd "$root" && find "$area" -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
    cp "$ts" "$scratch/$name.ts"
    (cd "$root" && "$lupdate" -silent "${options[@]}" "${sources[@]}" -ts "$scratch/$name.ts")
    if ! cmp -s "$ts" "$scratch/$name.ts"; then
        echo "$relative is not up to date with the texts of $area/" \
            "(cmake --build build --target update_translations, then translate what is new):" >&2
        diff -u "$ts" "$scratch/$name.ts" | sed -n '3,$p' >&2 || true
        status=1
    fi
    # A translation still to write: unfinished, or finished but empty (a plural form included).
    awk -v file="$relative" '
        /<source>/ { source = $0; sub(/^[ \t]*<source>/, "", source); sub(/<\/source>.*/, "", source) }
        /type="unfinished"|<translation><\/translation>|<translation *\/>|<numerusform><\/numerusform>/ {
            print file ":" NR ": " source; found = 1
        }
        END { exit !found }' "$ts" >"$scratch/unfinished" || true
    if [[ -s $scratch/unfinished ]]; then
        echo "$relative has translations to write:" >&2
        cat "$scratch/unfinished" >&2
        status=1
    fi
done

# The Chinese literals of the joined areas' sources outside a translation call.
for area in "${joined_areas[@]}"; do
    [[ -d $root/$area ]] || continue
    (cd "$root" && find "$area" -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
done >"$scratch/files"
if ! (cd "$root" && perl -CSDA -e '
    use strict;
    use warnings;
    my @exceptions = map { [split /\|/, $_, 2] } split /\n/, shift @ARGV;
    my %translating = map { $_ => 1 } qw(tr translate translatedText VP_TRANSLATE_NOOP QT_TR_NOOP
        QT_TRANSLATE_NOOP QT_TRANSLATE_NOOP3 QT_TR_N_NOOP qtTrId);
    my $chinese = qr/[\x{3000}-\x{303F}\x{3400}-\x{4DBF}\x{4E00}-\x{9FFF}\x{FF00}-\x{FFEF}]/;
    sub excepted {
        my ($file, $literal) = @_;
        for my $e (@exceptions) {
            my ($glob, $text) = @$e;
            (my $re = quotemeta $glob) =~ s/\\\*/.*/g;
            return 1 if $file =~ /^$re$/ && $literal eq $text;
        }
        return 0;
    }
    my $found = 0;
    for my $file (@ARGV) {
        open my $in, "<:encoding(UTF-8)", $file or die "$file: $!";
        local $/;
        my $src = <$in>;
        my @calls;
        while ($src =~ m{\G.*?(?:(//[^\n]*)|(/\*.*?\*/)|R"([^(]*)\((.*?)\)\3"|"((?:[^"\\\n]|\\.)*)"|(\x27(?:[^\x27\\\n]|\\.)*\x27)|([A-Za-z_]\w*)\s*\(|(\()|(\)))}gs) {
            if (defined $7) { push @calls, $7; next }
            if (defined $8) { push @calls, ""; next }
            if (defined $9) { pop @calls; next }
            my $literal = defined $4 ? $4 : $5;
            my $at = defined $4 ? $-[4] : defined $5 ? $-[5] : 0; # before the next match resets it
            next unless defined $literal && $literal =~ $chinese;
            next if @calls && $translating{$calls[-1]};
            next if excepted($file, $literal);
            my $line = 1 + (() = substr($src, 0, $at) =~ /\n/g);
            print STDERR "$file:$line: a Chinese text outside tr()/translate(): \"$literal\"\n";
            $found = 1;
        }
    }
    exit $found;
' "$(printf '%s\n' "${exceptions[@]}")" $(cat "$scratch/files")); then
    status=1
fi

if [[ $status -eq 0 ]]; then
    echo "translations: complete for $(ls "$root"/translations/*_*.ts | wc -l) file(s);" \
        "joined areas: ${joined_areas[*]}"
fi
exit $status
