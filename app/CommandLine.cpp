/*
 * Turns the arguments of a program start into one StartAction and builds the texts printed for
 * help and for a mistyped line. The argc/argv overload copies the words into a vector and hands
 * them to the vector overload, which walks them in order and asks qtOptionLength about a word that
 * is not one of the program's own. Qt's options are stepped over, not removed, so the caller can
 * still pass the whole line on to Qt.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace vp {

namespace {

// Qt's own options, which QGuiApplication and its X11 platform take off the command line. Qt reads
// "--name" as "-name" too, and a value option may carry its value after "=".
constexpr std::array<std::string_view, 14> kQtValueOptions = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin",  "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-display", "-geometry",
    "-style",       "-stylesheet",         "-name",          "-title"};
// These take no value, so the word after one is read as an argument in its own right; "-sync=1"
// matches neither list.
constexpr std::array<std::string_view, 6> kQtFlags = {"-reverse", "-widgetcount", "-nograb",
                                                      "-dograb",  "-sync",        "-testability"};

bool inList(std::string_view option, const auto& list) {
    return std::find(list.begin(), list.end(), option) != list.end();
}

// The number of arguments a Qt option at `at` takes up (itself and its value), 0 when it is none
// of Qt's.
size_t qtOptionLength(const std::vector<std::string>& arguments, size_t at) {
    // A view into the caller's string: dropping a dash below leaves the argument itself, and what
    // is reported as unknown, unchanged.
    std::string_view option = arguments[at];
    if (option.starts_with("--"))
        option.remove_prefix(1);
    if (!option.starts_with("-"))
        return 0;
    if (option.starts_with("-qmljsdebugger="))
        return 1;
    if (inList(option, kQtFlags))
        return 1;
    // A value joined by "=" stays in the same word: "-style=fusion" is cut at index 6, "-style" is
    // found among the value options, and one argument is taken up.
    if (const size_t equals = option.find('=');
        equals != std::string_view::npos && inList(option.substr(0, equals), kQtValueOptions))
        return 1;
    if (inList(option, kQtValueOptions))
        return at + 1 < arguments.size() ? 2 : 0; // a value option without its value is a mistake
    return 0;
}

} // namespace

StartAction ParseStartAction(const std::vector<std::string>& arguments, std::string* unknown) {
    StartAction action = StartAction::Run;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--version")
            return StartAction::Version;
        if (argument == "--help" || argument == "-h")
            return StartAction::Help;
        if (argument == "--toggle") {
            // Kept rather than returned, so that a later word can still replace it or prove
            // unknown: "--toggle --pause" gives Pause, "--toggle film" gives Usage.
            action = StartAction::Toggle;
        } else if (argument == "--pause") {
            action = StartAction::Pause;
        } else if (argument == "--cancel") {
            action = StartAction::Cancel;
        } else if (const size_t length = qtOptionLength(arguments, i); length > 0) {
            // The loop's ++i steps over the option itself, so only its value is added here. For
            // "-title --help" at i = 0 the length is 2, i becomes 1 and then 2, and "--help" is
            // passed over as the title.
            i += length - 1;
        } else {
            if (unknown != nullptr)
                *unknown = argument;
            return StartAction::Usage;
        }
    }
    return action;
}

StartAction ParseStartAction(int argc, char** argv, std::string* unknown) {
    std::vector<std::string> arguments;
    // argv[0] is the program's name and is left out; with nothing after it the vector is empty and
    // the answer is Run.
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return ParseStartAction(arguments, unknown);
}

std::string HelpText(Language language) {
    if (language == Language::Chinese)
        return "用法：vorplex [--toggle | --pause | --cancel]\n"
               "把屏幕上的一块区域录成小巧的动图（GIF）。\n"
               "\n"
               "  --toggle   开始或停止录像，与热键相同：在正在运行的 Vorplex 中，\n"
               "             或在一个新启动并立即开始录像的 Vorplex 中；\n"
               "             可在桌面的键盘设置中把它绑定到一个按键\n"
               "  --pause    暂停正在运行的 Vorplex 的录像，或继续录像\n"
               "  --cancel   丢弃正在运行的 Vorplex 的录像\n"
               "  --version  显示版本并退出\n"
               "  --help     显示本帮助并退出\n"
               "\n"
               "不带选项时启动 Vorplex，或显示已在运行的 Vorplex 的面板。\n";
    return "Usage: vorplex [--toggle | --pause | --cancel]\n"
           "Record a region of the screen into a small animated GIF.\n"
           "\n"
           "  --toggle   start or stop a recording, as the hotkey does: in the running\n"
           "             Vorplex, or in a new one that starts and records at once;\n"
           "             bind it to a key in the desktop's keyboard settings\n"
           "  --pause    pause the running Vorplex's recording, or resume it\n"
           "  --cancel   throw the running Vorplex's recording away\n"
           "  --version  print the version and exit\n"
           "  --help     print this help and exit\n"
           "\n"
           "Without an option Vorplex starts, or shows the panel of the one already running.\n";
}

// The first character picks the wording: "--togle" is an unknown option, while "film" or an empty
// argument is an unexpected one. The usage follows in English, HelpText's default.
std::string UsageErrorText(const std::string& unknown) {
    const bool option = unknown.starts_with("-");
    return "vorplex: " + std::string(option ? "unknown option" : "unexpected argument") + " '" +
           unknown + "'\n" + HelpText();
}

} // namespace vp
