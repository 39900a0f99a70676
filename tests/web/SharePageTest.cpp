#include "web/SharePage.h"
#include "settings/AppPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

using testing::ReadFile;
using testing::TempDir;

TEST(SharePage, AddressEscapesEverythingHtmlOrUrlsWouldRead) {
    EXPECT_EQ(FileUrl("/home/me/gif/2024.01.02.gif"), "file:///home/me/gif/2024.01.02.gif");
    std::string url = FileUrl("/a b/\"x\"<y>&z'#?%\xe5\x8a\xa8.gif");
    EXPECT_EQ(url, "file:///a%20b/%22x%22%3Cy%3E%26z%27%23%3F%25%E5%8A%A8.gif");
}

TEST(SharePage, ViewerPageHoldsTheImageOnce) {
    std::string page = BuildViewerPage("file:///g/a.gif");
    EXPECT_NE(page.find("<title>动图查看</title>"), std::string::npos);
    EXPECT_NE(page.find("<img id=\"onlyimg\" src=\"file:///g/a.gif\" />"), std::string::npos);
    EXPECT_EQ(page.find("[LOCAL_IMG]"), std::string::npos);
    EXPECT_NE(page.find("#272727"), std::string::npos);
    EXPECT_NE(page.find("data-tag=\"share_1\""), std::string::npos);
}

TEST(SharePage, RelativePathsGoBelowTheStartupDirectoryAndAbsoluteOnesStay) {
    TempDir dir;
    ASSERT_TRUE(InitStartupDirectory());
    EXPECT_EQ(ShareGifFullPath("gif/a.gif"), dir.file("gif/a.gif"));
    EXPECT_EQ(ShareGifFullPath("/elsewhere/b.gif"), "/elsewhere/b.gif");
    ASSERT_TRUE(WriteViewerPage("page.htm", ShareGifFullPath("gif/a.gif")));
    ASSERT_TRUE(WriteViewerPage("page.htm", "/x/b.gif")); // the whole file is replaced
    EXPECT_EQ(ReadFile("page.htm"), BuildViewerPage("file:///x/b.gif"));
    EXPECT_FALSE(WriteViewerPage("no-folder/page.htm", "/x/b.gif"));
}

} // namespace
} // namespace vp
