// The export engine's sentences recognised again by the tile that shows them translated: the
// pattern each came from and the values it was filled with.
#include "gifmaking/ExportTexts.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

TEST(ExportSentenceTest, EachSentenceIsRecognisedWithTheValuesItWasMadeWith) {
    const struct {
        ExportTextId id;
        std::string first, second;
        std::vector<std::string> values;
    } cases[] = {
        {ExportTextId::Cancelled, "", "", {}},
        {ExportTextId::TooSmall, "", "", {}},
        {ExportTextId::NoEncoder, "libx264", "", {"libx264"}},
        {ExportTextId::EncodeFailed, "MP4", "", {"MP4"}},
        {ExportTextId::WriteFailed,
         "/home/u/a.mp4",
         "No space left on device",
         {"/home/u/a.mp4", "No space left on device"}},
        // A path holding the sentence's own separator keeps it: the reason follows the last one.
        {ExportTextId::WriteFailed,
         "/home/u/报告：一.mp4",
         "0 bytes",
         {"/home/u/报告：一.mp4", "0 bytes"}},
        {ExportTextId::WriteFailed, "", "", {"", ""}},
    };
    for (const auto& c : cases) {
        const std::string sentence = ExportText(c.id, c.first, c.second);
        SCOPED_TRACE(sentence);
        const std::optional<ShownText> shown = RecogniseExportText(sentence);
        ASSERT_TRUE(shown.has_value());
        EXPECT_STREQ(shown->context, "Gifmaking");
        EXPECT_EQ(shown->arguments, c.values);
        EXPECT_EQ(shown->chinese(), sentence);
    }
}

TEST(ExportSentenceTest, OtherTextsAreNotTakenForTheEngines) {
    for (const std::string text : {"", "无法写入文件", "无法开始导出：没有可用的导出程序。",
                                   "无法编码为", "导出已取消了", "x无法编码为 MP4"}) {
        EXPECT_FALSE(RecogniseExportText(text).has_value()) << text;
    }
}

} // namespace
} // namespace vp
