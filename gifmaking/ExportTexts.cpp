/*
 * Builds the export messages from a table of patterns and works backwards from a finished message
 * to its pattern and values. ExportText fills a pattern in; RecogniseExportText tries each id in
 * turn and lets valuesIn match the text. Both directions read the same sentence(), so a reworded
 * pattern stays recognisable.
 */
#include "gifmaking/ExportTexts.h"

#include <string_view>
#include <vector>

namespace vp {

namespace {

// Has to equal the literal context in sentence(), since ShownText pairs this one with those
// sentences.
constexpr char kContext[] = "Gifmaking";

// An id missing here can still be shown but is never recognised.
constexpr ExportTextId kIds[] = {ExportTextId::Cancelled,    ExportTextId::Unreadable,
                                 ExportTextId::TooSmall,     ExportTextId::NoEncoder,
                                 ExportTextId::EncodeFailed, ExportTextId::WriteFailed,
                                 ExportTextId::UnknownFormat};

const char* sentence(ExportTextId id) {
    switch (id) {
    case ExportTextId::Cancelled:
        return VP_TRANSLATE_NOOP("Gifmaking", "导出已取消");
    case ExportTextId::Unreadable:
        return VP_TRANSLATE_NOOP("Gifmaking", "无法读取作品的画面");
    case ExportTextId::TooSmall:
        return VP_TRANSLATE_NOOP("Gifmaking", "无法把作品缩小到目标大小以下");
    case ExportTextId::NoEncoder:
        return VP_TRANSLATE_NOOP("Gifmaking", "系统缺少编码器 %1");
    case ExportTextId::EncodeFailed:
        return VP_TRANSLATE_NOOP("Gifmaking", "无法编码为 %1");
    case ExportTextId::WriteFailed:
        return VP_TRANSLATE_NOOP("Gifmaking", "无法写入 %1：%2");
    case ExportTextId::UnknownFormat:
        return VP_TRANSLATE_NOOP("Gifmaking", "不支持的导出格式");
    }
    return "";
}

// The values that pattern's %1 (and %2) stood for in text, when text is the pattern filled in.
// The table's patterns have each placeholder once, %1 before %2, and the values in between the
// fixed parts; a value holding the next fixed part ("：" in a path) is taken up to its last one.
std::optional<std::vector<std::string>> valuesIn(std::string_view pattern, std::string_view text) {
    // Traced for "无法写入 %1：%2" with "无法写入 a：b：c": the fixed start is cut off, the last "：" ends the
    // first value, "a：b", and the second round takes "c". Both remainders are then empty, so they
    // match.
    std::vector<std::string> values;
    while (true) {
        const size_t mark = pattern.find('%');
        if (mark == std::string_view::npos || mark + 1 >= pattern.size())
            return text == pattern ? std::optional(values) : std::nullopt;
        const std::string_view fixed = pattern.substr(0, mark);
        if (text.substr(0, fixed.size()) != fixed)
            return std::nullopt;
        text.remove_prefix(fixed.size());
        pattern.remove_prefix(mark + 2);
        const size_t nextMark = pattern.find('%');
        const std::string_view following = pattern.substr(0, nextMark);
        size_t end = text.size() - following.size();
        if (nextMark != std::string_view::npos) {
            end = text.rfind(following);
            if (following.empty() || end == std::string_view::npos)
                return std::nullopt;
        } else if (text.size() < following.size() || text.substr(end) != following) {
            return std::nullopt;
        }
        values.emplace_back(text.substr(0, end));
        text.remove_prefix(end);
    }
}

} // namespace

std::string ExportText(ExportTextId id, const std::string& first, const std::string& second) {
    return FillPlaceholders(sentence(id), {first, second});
}

// No two patterns can match the same text, as their fixed beginnings differ, so the order of the
// ids does not matter.
std::optional<ShownText> RecogniseExportText(const std::string& text) {
    for (const ExportTextId id : kIds) {
        if (auto values = valuesIn(sentence(id), text))
            return ShownText{kContext, sentence(id), std::move(*values)};
    }
    return std::nullopt;
}

} // namespace vp
