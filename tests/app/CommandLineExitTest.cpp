// Both programs run with command lines a user may type or bind to a key: what each exits with and
// what it says on stderr. Without a display, so a line taken for a start fails loudly instead of
// opening a panel.
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace vp {
namespace {

using testing::TempDir;

struct Outcome {
    int status = -1000; // the exit status, or -signal
    std::string out, err;
};

Outcome run(const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> copies = args;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("XDG_DATA_HOME", "data", 1); // a start taken by mistake keeps to the test's folder
        const int out = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int raw = 0;
    Outcome result;
    if (::waitpid(child, &raw, 0) == child)
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    result.out = testing::ReadFile("out.txt");
    result.err = testing::ReadFile("err.txt");
    return result;
}

TEST(CommandLines, ExitWithTheirStatusAndSayWhy) {
    const std::string program = VP_PROGRAM, tool = VP_GIF_TOOL;
    const struct {
        const std::string& program;
        std::vector<std::string> args;
        int status;
        const char* err; // a part of stderr; empty: stderr is empty
    } cases[] = {
        {program, {"--version"}, 0, ""},
        {program, {"--help"}, 0, ""},
        {program, {"--togle"}, 2, "unknown option '--togle'"},
        {program, {"toggle"}, 2, "unexpected argument 'toggle'"},
        {program, {"--toggle", "now"}, 2, "Usage: vorplex"},
        {program, {"-platform"}, 2, "Usage: vorplex"},
        {tool, {"--version"}, 0, ""},
        {tool, {"info", "README.md"}, 1, "README.md is not a GIF"},
        {tool, {"info", "--frames"}, 2, "usage: vorplex-gif"},
        {tool, {"--frames"}, 2, "usage: vorplex-gif"},
        {tool, {"convert", "--fast", "a.clip", "a.gif"}, 2, "usage: vorplex-gif"},
    };
    TempDir dir;
    testing::WriteFile("README.md", "# Not a GIF\n\nJust words.\n");
    for (const auto& c : cases) {
        std::string line = c.program.substr(c.program.rfind('/') + 1);
        for (const std::string& arg : c.args)
            line += " " + arg;
        SCOPED_TRACE(line);
        const Outcome result = run(c.program, c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        if (*c.err == '\0') {
            EXPECT_EQ(result.err, "");
        } else {
            EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
        }
        if (c.status == 2) {
            EXPECT_EQ(result.out, "") << "the usage goes to stderr";
        }
    }
}

} // namespace
} // namespace vp
