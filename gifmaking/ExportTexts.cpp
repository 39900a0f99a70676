#include "gifmaking/ExportTexts.h"

namespace vp {

namespace {

const char* sentence(ExportTextId id) {
    switch (id) {
    case ExportTextId::Cancelled:
        return "导出已取消";
    case ExportTextId::Unreadable:
        return "无法读取作品的画面";
    case ExportTextId::TooSmall:
        return "无法把作品缩小到目标大小以下";
    case ExportTextId::NoEncoder:
        return "系统缺少编码器 %1";
    case ExportTextId::EncodeFailed:
        return "无法编码为 %1";
    case ExportTextId::WriteFailed:
        return "无法写入 %1：%2";
    case ExportTextId::UnknownFormat:
        return "不支持的导出格式";
    }
    return "";
}

void replace(std::string& text, const char* mark, const std::string& value) {
    const size_t at = text.find(mark);
    if (at != std::string::npos)
        text.replace(at, 2, value);
}

} // namespace

std::string ExportText(ExportTextId id, const std::string& first, const std::string& second) {
    std::string text = sentence(id);
    replace(text, "%1", first);
    replace(text, "%2", second);
    return text;
}

} // namespace vp
