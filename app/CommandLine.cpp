#include "app/CommandLine.h"

namespace vp {

StartAction ParseStartAction(const std::vector<std::string>& arguments) {
    StartAction action = StartAction::Run;
    for (const std::string& argument : arguments) {
        if (argument == "--version")
            return StartAction::Version;
        if (argument == "--help" || argument == "-h")
            return StartAction::Help;
        if (argument == "--toggle")
            action = StartAction::Toggle;
        else if (argument == "--pause")
            action = StartAction::Pause;
        else if (argument == "--cancel")
            action = StartAction::Cancel;
    }
    return action;
}

StartAction ParseStartAction(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return ParseStartAction(arguments);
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

} // namespace vp
