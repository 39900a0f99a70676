#include "app/CommandLine.h"

namespace vp {

StartAction ParseStartAction(const std::vector<std::string>& arguments) {
    bool toggle = false;
    for (const std::string& argument : arguments) {
        if (argument == "--version")
            return StartAction::Version;
        if (argument == "--help" || argument == "-h")
            return StartAction::Help;
        if (argument == "--toggle")
            toggle = true;
    }
    return toggle ? StartAction::Toggle : StartAction::Run;
}

StartAction ParseStartAction(int argc, char** argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return ParseStartAction(arguments);
}

std::string HelpText() {
    return "Usage: vorplex [--toggle]\n"
           "Record a region of the screen into a small animated GIF.\n"
           "\n"
           "  --toggle   start or stop a recording, as the hotkey does: in the running\n"
           "             Vorplex, or in a new one that starts and records at once;\n"
           "             bind it to a key in the desktop's keyboard settings\n"
           "  --version  print the version and exit\n"
           "  --help     print this help and exit\n"
           "\n"
           "Without an option Vorplex starts, or shows the panel of the one already running.\n";
}

} // namespace vp
