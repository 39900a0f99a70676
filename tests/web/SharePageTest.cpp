/*
 * Checks the functions that turn a GIF's path into addresses, build and write the viewer page,
 * read a picture's bytes and decide what the viewer may navigate to. The addresses form a chain:
 * ShareSchemeUrl encodes a path, SharedPictureUrl adds a query when the file exists, and
 * ShareSchemePath leads back from either to the path. Tests that touch files create a TempDir
 * first and then use relative names, so they rely on that folder being the working directory.
 */
#include "web/SharePage.h"
#include "settings/AppPaths.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace vp {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

TEST(SharePage, AddressEscapesEverythingHtmlOrUrlsWouldRead) {
    EXPECT_EQ(FileUrl("/home/me/gif/2024.01.02.gif"), "file:///home/me/gif/2024.01.02.gif");
    // Escaping works on bytes: the three bytes before ".gif" give three escapes, and a literal
    // percent sign becomes %25 so that it cannot be read as the start of one.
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

TEST(SharePage, EveryGifGetsItsAbsolutePathWhateverItsLengthOrName) {
    TempDir dir;
    // Must come after the TempDir, because relative names are resolved against the directory
    // recorded here.
    ASSERT_TRUE(InitStartupDirectory());
    // The name part is 250 + 4 = 254 bytes, and "gif/" brings the relative path to 258, so the
    // folder in front takes it past 260.
    const std::string longName = "gif/" + std::string(250, 'n') + ".gif";
    const struct {
        std::string given;
        std::string full;
    } cases[] = {
        {"gif/a.gif", dir.file("gif/a.gif")},
        {"/elsewhere/b.gif", "/elsewhere/b.gif"},
        {"gif/a:b.gif", dir.file("gif/a:b.gif")}, // a colon is part of the name
        {"c:/x.gif", dir.file("c:/x.gif")},
        {longName, dir.file(longName)}, // longer than 260 bytes with the folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShareGifFullPath(c.given), c.full) << c.given;
}

TEST(SharePage, ShareAddressesGiveBackTheirPathByteForByte) {
    // "%41" has to return as those three characters, not as "A", and the third path is not valid
    // UTF-8.
    for (std::string path : {"/home/me/gif/2024.01.02.gif", "/a b/%41#?.gif", "/g/\xff\xfe\x80.gif",
                             "/g/\xe5\x8a\xa8:1.gif"}) {
        const std::string url = ShareSchemeUrl(path);
        // rfind from position 0 can match at the very start alone, which makes this a prefix test.
        EXPECT_EQ(url.rfind("vorplex-share:/", 0), 0u) << url;
        EXPECT_EQ(url.find_first_of("\"'<>& #?"), std::string::npos) << url;
        EXPECT_EQ(ShareSchemePath(url), path);
    }
    // Another scheme or a path without its leading slash gives an empty string, which no absolute
    // path can equal.
    EXPECT_EQ(ShareSchemePath("file:///etc/passwd"), "");
    EXPECT_EQ(ShareSchemePath("vorplex-share:relative"), "");
}

TEST(SharePage, APictureReplacedUnderItsPathGetsANewAddress) {
    TempDir dir;
    const std::string gif = dir.file("gif/a.gif");
    std::filesystem::create_directories(dir.file("gif"));
    WriteFile(gif, "GIF89a old");
    const std::string first = SharedPictureUrl(gif);
    EXPECT_EQ(first.rfind(ShareSchemeUrl(gif) + "?", 0), 0u) << first;
    EXPECT_EQ(SharedPictureUrl(gif), first); // the same file: the cache may serve it
    // A trim saved over the work: a new file renamed into the old one's place.
    WriteFile(gif + ".new", "GIF89a new and longer");
    std::filesystem::rename(gif + ".new", gif);
    const std::string second = SharedPictureUrl(gif);
    // The two contents differ in length, 10 bytes against 21, so the files can be told apart even
    // if their times agree.
    EXPECT_NE(second, first);
    EXPECT_EQ(ShareSchemePath(second), gif);
    // With no file to describe, the address stays without a query.
    EXPECT_EQ(SharedPictureUrl(dir.file("gif/missing.gif")),
              ShareSchemeUrl(dir.file("gif/missing.gif")));
}

TEST(SharePage, ThePageIsReplacedWholeOrNotAtAll) {
    TempDir dir;
    ASSERT_TRUE(WriteViewerPage("page.htm", "/x/a.gif"));
    ASSERT_TRUE(WriteViewerPage("page.htm", "/x/b.gif")); // the whole file is replaced
    // Neither picture exists, so the address has no query and the expected page can be built again
    // here.
    EXPECT_EQ(ReadFile("page.htm"), BuildViewerPage(SharedPictureUrl("/x/b.gif")));

    std::string error;
    EXPECT_FALSE(WriteViewerPage("no-folder/page.htm", "/x/b.gif", &error));
    EXPECT_NE(error.find("no-folder/page.htm"), std::string::npos) << error;
    // A page that cannot take the new one's place: the failure is reported, no scrap is left.
    std::filesystem::create_directories("busy.htm/inside");
    // A folder with something in it can be neither overwritten by a rename nor removed as if it
    // were empty.
    EXPECT_FALSE(WriteViewerPage("busy.htm", "/x/c.gif", &error));
    EXPECT_FALSE(error.empty());
    int files = 0;
    // The iterator does not descend, so "inside" is not counted, while a leftover temporary file
    // would make three.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++files;
    EXPECT_EQ(files, 2); // page.htm and busy.htm
}

TEST(SharePage, ReadsOnlyWholeGifsUpToTheCap) {
    TempDir dir;
    testing::WriteFile("a.gif", "GIF89a-rest");
    testing::WriteFile("not.gif", "PNG");
    std::string bytes;
    // The file is exactly 11 bytes long: the cap is inclusive, and a cap of 10 refuses the file
    // instead of cutting it short.
    EXPECT_TRUE(ReadSharedGif("a.gif", bytes, 11));
    EXPECT_EQ(bytes, "GIF89a-rest");
    // A marker: the four failing reads below must leave the caller's buffer as it was.
    bytes = "kept";
    EXPECT_FALSE(ReadSharedGif("a.gif", bytes, 10));
    EXPECT_FALSE(ReadSharedGif("not.gif", bytes));
    EXPECT_FALSE(ReadSharedGif("missing.gif", bytes));
    EXPECT_FALSE(ReadSharedGif(dir.path().string(), bytes));
    EXPECT_EQ(bytes, "kept");
}

TEST(SharePage, TheViewerShowsOnlyItsPageAndSendsWebAddressesOut) {
    const std::string page = ShareSchemeUrl("/d/temp/Upload.htm");
    const struct {
        std::string url;
        bool mainFrame;
        ViewerNavigation expected;
    } cases[] = {
        {page, true, ViewerNavigation::Show},
        {page + "#top", true, ViewerNavigation::Show},
        {page, false, ViewerNavigation::Refuse},
        {"https://example.invalid/x", true, ViewerNavigation::OpenOutside},
        {"http://example.invalid/", true, ViewerNavigation::OpenOutside},
        {"https://example.invalid/x", false, ViewerNavigation::Refuse},
        {FileUrl("/d/temp/Upload.htm"), true, ViewerNavigation::Refuse},
        {ShareSchemeUrl("/d/gif/a.gif"), true, ViewerNavigation::Refuse},
        {"file:///etc/passwd", true, ViewerNavigation::Refuse},
        {"javascript:alert(1)", true, ViewerNavigation::Refuse},
        {"data:text/html,x", true, ViewerNavigation::Refuse},
        {"about:blank", true, ViewerNavigation::Refuse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideViewerNavigation(c.url, page, c.mainFrame), c.expected)
            << c.url << " main frame " << c.mainFrame;
    // An empty address equals an empty page address, yet that match must not count as the viewer's
    // own page.
    EXPECT_EQ(DecideViewerNavigation("", "", true), ViewerNavigation::Refuse);
}

} // namespace
} // namespace vp
