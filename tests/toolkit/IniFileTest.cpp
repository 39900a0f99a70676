/*
 * Exercises the INI reader from files and from memory: name hashing and lookup, splitting a line
 * into tokens, which of several equal names wins, and where long lines and headers are cut. The
 * file tests write into a TempDir, which is also the current directory, so bare file names reach
 * load(). After load() the section [main] is selected if there is one, and the getters read from
 * the selected section until selectSection() changes it.
 */
#include "toolkit/IniFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace vp {
namespace {

using testing::TempDir;
using testing::WriteFile;

TEST(NameHash, FollowsTheStoredFormula) {
    // The value fits (length << 8 | XOR of the bytes) << 16 | sum of the bytes, taken in lower
    // case. For 6D 61 69 6E the length is 4, the XOR 0B and the sum 1A5.
    EXPECT_EQ(NameHash("main"), 0x040B01A5u);
    EXPECT_EQ(NameHash("MAIN"), NameHash("main"));
    EXPECT_EQ(NameHash(""), 0u);
    // A byte above 0x7F counts as a negative number: -1 for 0xFF.
    EXPECT_EQ(NameHash("\xFF"), ((1u << 8 | 0xFFFFFFFFu) << 16) | 0xFFFFFFFFu);
}

TEST(NameMap, FirstEntryOfANameWinsUnlessDuplicatesAreAllowed) {
    int one = 1, two = 2;
    NameMap<int> unique;
    EXPECT_EQ(unique.add("Key", &one), NameHash("key"));
    // A return of 0 means the name was refused as a duplicate.
    EXPECT_EQ(unique.add("KEY", &two), 0u);
    // The map hands back the caller's own pointer, so the objects have to outlive it.
    EXPECT_EQ(unique.find("kEy"), &one);
    EXPECT_EQ(unique.find("other"), nullptr);

    NameMap<int> duplicates(true);
    duplicates.add("key", &one);
    EXPECT_NE(duplicates.add("key", &two), 0u);
    // Allowing duplicates changes what add() accepts, while find() still gives the first entry.
    EXPECT_EQ(duplicates.find("key"), &one);
    duplicates.clear();
    EXPECT_EQ(duplicates.find("key"), nullptr);
}

struct ValueCase {
    const char* line;
    const char* value;
    int32_t number;
};

// GoogleTest finds this overload by name and prints the line in failure messages instead of the
// raw bytes of the struct.
void PrintTo(const ValueCase& c, std::ostream* out) {
    *out << '"' << c.line << '"';
}

class IniValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(IniValue, ReadsTheSecondToken) {
    TempDir dir;
    WriteFile("a.ini", std::string("[main]\n") + GetParam().line + "\n");
    IniFile ini;
    ASSERT_EQ(ini.load("a.ini"), 1);
    EXPECT_EQ(ini.getString("key"), GetParam().value);
    EXPECT_EQ(ini.getInt("KEY"), GetParam().number);
    // hasValue() asks for a non-empty value, so a key standing alone counts as having none.
    EXPECT_EQ(ini.hasValue("key"), *GetParam().value != '\0' ? 1 : 0);
}

// Blanks, tabs and "=" separate tokens, and a run of them counts once. "^" becomes a space inside
// a token, byte by byte, so it also replaces the last byte of a multi-byte character. Numbers are
// read as far as their digits go: "12abc" gives 12 and "abc" gives 0. The lambda names cases by
// index because test names may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, IniValue,
    ::testing::Values(ValueCase{"key=12", "12", 12}, ValueCase{"key = 12", "12", 12},
                      ValueCase{"key 12", "12", 12}, ValueCase{"  key\t=\t12 34", "12", 12},
                      ValueCase{"key==12", "12", 12}, ValueCase{"key=12abc", "12abc", 12},
                      ValueCase{"key=-7", "-7", -7}, ValueCase{"key=+5", "+5", 5},
                      ValueCase{"key=abc", "abc", 0}, ValueCase{"key=two words", "two", 0},
                      ValueCase{"key=two^words", "two words", 0},
                      ValueCase{"key=\xE4\xB8\x5E", "\xE4\xB8 ", 0}, // "^" inside a character
                      ValueCase{"key", "", 0}, ValueCase{"key=", "", 0},
                      ValueCase{"key=1\r", "1", 1}),
    [](const auto& info) { return "line" + std::to_string(info.index); });

TEST(IniFile, SectionsMatchWithoutCaseAndTheFirstOfANameWins) {
    TempDir dir;
    WriteFile("a.ini", "orphan=1\n"
                       "[Main]\nfps=5\nfps=6\n"
                       "[other section]\nlost=1\n"
                       "[MAIN]\nfps=9\nextra=1\n"
                       "[hotkey] ignored tokens\nctrl=1\n");
    IniFile ini;
    ASSERT_EQ(ini.load("a.ini"), 1);
    ASSERT_NE(ini.currentSection(), nullptr);
    // The name keeps its spelling from the file; the lookup alone ignores case.
    EXPECT_EQ(ini.currentSection()->name, "Main");
    EXPECT_EQ(ini.getInt("fps"), 5);    // first line of a key
    EXPECT_EQ(ini.getInt("orphan"), 0); // before any section
    EXPECT_EQ(ini.getInt("lost"), 1);   // "[other" is no header, its lines stay in [Main]
    EXPECT_EQ(ini.getInt("extra"), 0);  // only in the second [MAIN]
    EXPECT_EQ(ini.currentSection()->lines.size(), 4u); // fps, fps, [other section], lost

    ASSERT_EQ(ini.sections().size(), 3u); // the second MAIN is listed, not registered
    // Token 0 is the key itself, so the value is token 1.
    EXPECT_EQ(ini.sections()[1].keys.find("extra")->tokens[1], "1");

    ini.selectSection("HOTKEY");
    EXPECT_EQ(ini.getInt("ctrl"), 1);
    // An unknown name clears the selection instead of keeping the old one, and the getters then
    // fall back to their empty results.
    ini.selectSection("missing");
    EXPECT_EQ(ini.currentSection(), nullptr);
    EXPECT_EQ(ini.getString("ctrl"), "");
    EXPECT_EQ(ini.hasValue("ctrl"), 0);
}

TEST(IniFile, WithoutMainNothingIsSelected) {
    TempDir dir;
    WriteFile("a.ini", "fps=5\n[other]\nfps=6\n");
    IniFile ini;
    ASSERT_EQ(ini.load("a.ini"), 1);
    // Having another section is not enough; without [main] the getters find nothing until one is
    // selected.
    EXPECT_EQ(ini.currentSection(), nullptr);
    EXPECT_EQ(ini.getInt("fps"), 0);
    ini.selectSection("other");
    EXPECT_EQ(ini.getInt("fps"), 6);
}

TEST(IniFile, MissingFileGivesZeroAndEmptyFileOne) {
    TempDir dir;
    IniFile ini;
    EXPECT_EQ(ini.load("missing.ini"), 0);
    WriteFile("empty.ini", "");
    // The 1 reports that the file could be read, not that it holds any section.
    EXPECT_EQ(ini.load("empty.ini"), 1);
    EXPECT_EQ(ini.currentSection(), nullptr);
}

TEST(IniFile, LongLinesAreReadInPiecesAndTokensStopAt32) {
    TempDir dir;
    // 1023 bytes make the first piece; the rest of the line is a line of its own.
    std::string longLine = "[main]\nfiller=" + std::string(1023 - 7, 'x') + "key=7\n";
    std::string manyTokens = "list";
    // The key and 39 numbers make 40 tokens, more than the limit.
    for (int i = 1; i < 40; ++i)
        manyTokens += " " + std::to_string(i);
    WriteFile("a.ini", longLine + manyTokens + "\n");
    IniFile ini;
    ASSERT_EQ(ini.load("a.ini"), 1);
    EXPECT_EQ(ini.getInt("key"), 7);
    EXPECT_EQ(ini.getString("filler").size(), 1023u - 7);
    EXPECT_EQ(ini.currentSection()->keys.find("list")->tokens.size(), IniFile::kMaxTokens);
}

TEST(IniFile, TextInMemoryReadsAsTheFileWithAZeroByteEndingItsLine) {
    // Bytes after a zero byte are lost up to the line's end, as a line read with fgets loses them.
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the zero; a plain C string would end there.
    const std::string text = "[main]\nfps=7\0sign=lost\ntime=9"s;
    TempDir dir;
    WriteFile("zero.ini", text);
    IniFile fromFile, fromText;
    ASSERT_EQ(fromFile.load("zero.ini"), 1);
    ASSERT_EQ(fromText.loadText(text), 1);
    for (const IniFile* ini : {&fromFile, &fromText}) {
        EXPECT_EQ(ini->getInt("fps"), 7);
        EXPECT_EQ(ini->getString("sign"), "");
        // The last line has no newline and still counts.
        EXPECT_EQ(ini->getInt("time"), 9);
    }
}

TEST(IniFile, HeaderIsJudgedOnItsFirst255Bytes) {
    TempDir dir;
    // The first 255 bytes hold "[" and 254 letters, so the line is taken as an ordinary one of
    // [main] and key=1 stays there too.
    std::string longName(300, 'n');
    WriteFile("a.ini", "[main]\n[" + longName + "]\nkey=1\n");
    IniFile ini;
    ASSERT_EQ(ini.load("a.ini"), 1);
    EXPECT_EQ(ini.sections().size(), 1u); // the cut token lacks its closing bracket
    EXPECT_EQ(ini.getInt("key"), 1);
}

TEST(IniFile, FreeForgetsEverything) {
    TempDir dir;
    WriteFile("a.ini", "[main]\nkey=1\n");
    IniFile ini;
    ASSERT_EQ(ini.load("a.ini"), 1);
    ini.free();
    EXPECT_EQ(ini.getInt("key"), 0);
    // The registered names have to go as well, or this would find the freed section again.
    ini.selectSection("main");
    EXPECT_EQ(ini.currentSection(), nullptr);
}

} // namespace
} // namespace vp
