/*
 * Checks how a command line is reduced to a single start action, and the text shown when it can't
 * be. The table pins the precedence: reading left to right, the first request for help or version,
 * or the first mistake, settles the result, and otherwise the last start command counts. The later
 * tests cover the argc/argv form, the report of the faulty argument and the help text in both
 * languages.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vp {
namespace {

TEST(ParseStartAction, PicksOurOptionsAndLeavesQtsAlone) {
    // Qt options that take a value consume the next word: "xcb" after "-platform" is no stray
    // word, while a final "-platform" has nothing to consume and gives Usage.
    const struct {
        std::vector<std::string> arguments;
        StartAction action;
    } cases[] = {
        {{}, StartAction::Run},
        {{"--toggle"}, StartAction::Toggle},
        {{"-platform", "xcb", "--toggle"}, StartAction::Toggle}, // Qt's options around ours
        {{"--toggle", "-platform", "xcb"}, StartAction::Toggle},
        {{"-platform", "xcb"}, StartAction::Run},
        {{"--toggle", "--version"}, StartAction::Version}, // asking never starts anything
        {{"--help", "--toggle"}, StartAction::Help},
        {{"-h"}, StartAction::Help},
        {{"--version", "--help"}, StartAction::Version},        // the first one asked answers
        {{"--platform", "xcb", "--pause"}, StartAction::Pause}, // Qt reads "--x" as "-x"
        {{"-style=fusion", "-reverse"}, StartAction::Run},
        {{"-display", ":1", "-geometry", "10x10"}, StartAction::Run},
        // A typo in a key binding, a stray word, an option of Qt's without its value: the usage.
        {{"toggle"}, StartAction::Usage},
        {{"--togle"}, StartAction::Usage},
        {{"--toggled"}, StartAction::Usage},
        {{"--toggle", "extra"}, StartAction::Usage},
        {{"-platform"}, StartAction::Usage},
        {{"-x"}, StartAction::Usage},
        {{"--toggle=1"}, StartAction::Usage},
        {{"--help", "--togle"}, StartAction::Help}, // asking is answered before any mistake
        {{"--togle", "--help"}, StartAction::Usage},
        {{"--pause"}, StartAction::Pause},
        {{"--cancel", "-platform", "xcb"}, StartAction::Cancel},
        {{"--pause", "--cancel"}, StartAction::Cancel}, // the last of them
        {{"--cancel", "--toggle"}, StartAction::Toggle},
        {{"--pause", "--help"}, StartAction::Help},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.arguments)
            line += a + " ";
        // The joined arguments identify the failing row, since every row shares this one
        // expectation.
        EXPECT_EQ(ParseStartAction(c.arguments), c.action) << line;
    }
}

TEST(ParseStartAction, TheProgramsOwnNameIsNoOption) {
    char program[] = "--toggle"; // argv[0], however the program was named
    char option[] = "--version";
    char* argv[] = {program, option, nullptr};
    // A count of 1 leaves only the name, so reading argv[0] as an option would give Toggle here.
    // The next check can't show that, because "--toggle --version" is Version anyway; it proves
    // argv[1] is read.
    EXPECT_EQ(ParseStartAction(1, argv), StartAction::Run);
    EXPECT_EQ(ParseStartAction(2, argv), StartAction::Version);
}

TEST(ParseStartAction, NamesTheArgumentAtFault) {
    std::string unknown;
    // The valid option and the "-platform xcb" pair come first, so the reported argument must be
    // the fourth, not merely the first or a Qt value.
    EXPECT_EQ(ParseStartAction({"--toggle", "-platform", "xcb", "--togle"}, &unknown),
              StartAction::Usage);
    EXPECT_EQ(unknown, "--togle");
    EXPECT_NE(UsageErrorText(unknown).find("unknown option '--togle'"), std::string::npos);
    EXPECT_NE(UsageErrorText("toggle").find("unexpected argument 'toggle'"), std::string::npos);
    // The full help follows the complaint, in the default language.
    EXPECT_NE(UsageErrorText("toggle").find(HelpText()), std::string::npos);
}

TEST(HelpText, NamesEveryOption) {
    // Option spellings must survive translation unchanged.
    for (Language language : {Language::English, Language::Chinese})
        for (const char* option : {"--toggle", "--pause", "--cancel", "--version", "--help"})
            EXPECT_NE(HelpText(language).find(option), std::string::npos) << option;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(HelpText(Language::English).rfind("Usage: vorplex", 0), 0u);
    EXPECT_EQ(HelpText(Language::Chinese).rfind("用法：vorplex", 0), 0u);
}

} // namespace
} // namespace vp
