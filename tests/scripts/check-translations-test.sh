#!/usr/bin/env bash
# scripts/check-translations.sh on a small repository of its own: an area "update" with a window
# and a windowless text, its English, and each fault the check must catch.
set -euo pipefail
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fresh() {
    rm -rf "$work/root"
    mkdir -p "$work/root/update/ui" "$work/root/translations"
    cp "$repo/translations/lupdate-options" "$work/root/translations/"
    cat >"$work/root/update/ui/Dlg.cpp" <<'CPP'
// 这里的注释不是界面文字
void Dlg::show() {
    setFont("微软雅黑");
    setTitle(translatedText("Update",
                            "检查更新"));
    setButton(QCoreApplication::translate("Update", "取消").toStdString());
}
CPP
    cat >"$work/root/update/State.cpp" <<'CPP'
const char* Status() { return VP_TRANSLATE_NOOP("Update", "已经是最新版本"); }
CPP
    cat >"$work/root/translations/update_en.ts" <<'TS'
<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>Update</name>
    <message>
        <source>检查更新</source>
        <translation>Checking for updates</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已经是最新版本</source>
        <translation>Already up to date</translation>
    </message>
</context>
</TS>
TS
}

# expect NAME STATUS TEXT: the check exits with STATUS and its output holds TEXT.
expect() {
    local output status=0
    output=$("$repo/scripts/check-translations.sh" "$work/root" 2>&1) || status=$?
    if [[ $status -ne $2 || $output != *"$3"* ]]; then
        echo "FAIL $1: exit $status (wanted $2), output:"
        echo "$output"
        failures=$((failures + 1))
    else
        echo "ok   $1"
    fi
}

fresh
expect "complete" 0 "complete for 1 file"

fresh
sed -i 's|setFont("微软雅黑");|setFont("微软雅黑");\n    setTip(tr("立即使用"));|' "$work/root/update/ui/Dlg.cpp"
expect "a text missing from the .ts" 1 "translations/update_en.ts is not up to date"

fresh
sed -i 's|"取消").toStdString()|"关闭").toStdString()|' "$work/root/update/ui/Dlg.cpp"
expect "a text changed in the sources" 1 "+        <source>关闭</source>"

fresh
sed -i 's|<translation>Cancel</translation>|<translation type="unfinished"></translation>|' \
    "$work/root/translations/update_en.ts"
expect "an unfinished translation" 1 "translations/update_en.ts:12: 取消"

fresh
sed -i 's|<translation>Cancel</translation>|<translation></translation>|' \
    "$work/root/translations/update_en.ts"
expect "an empty translation" 1 "translations/update_en.ts:12: 取消"

fresh
printf 'void f() { show(std::string("下载") + "文件"); }\n' >>"$work/root/update/ui/Dlg.cpp"
expect "a Chinese literal outside tr()" 1 'update/ui/Dlg.cpp:8: a Chinese text outside tr()/translate(): "下载"'

fresh
mkdir -p "$work/root/bench"
printf 'const char* k = "录像";\n' >"$work/root/bench/Tile.cpp"
expect "an area that has not joined" 0 "complete"

[[ $failures -eq 0 ]]
