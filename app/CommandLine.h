// What a start of the program is asked to do, read from its command line before anything else.
// Qt reads options of its own from the same line (-platform, -display); those are let through to
// it, and anything else that is neither ours nor Qt's is a mistake the caller reports with the
// usage. Any thread.
#pragma once

#include "platform/Language.h"

#include <string>
#include <vector>

namespace vp {

enum class StartAction {
    Run,     // start, or show the running instance's panel
    Toggle,  // what the hotkey does: in the running instance, or in this one once it has started
    Pause,   // pause or resume the running instance's recording
    Cancel,  // throw the running instance's recording away
    Version, // print the version and end
    Help,    // print the options and end
    Usage,   // an option or word the program does not know: print the usage and end with 2
};

// The first of --version, --help and anything unknown decides; otherwise the last of --toggle,
// --pause and --cancel. With Usage, `unknown` (when given) is set to the argument at fault.
StartAction ParseStartAction(const std::vector<std::string>& arguments,
                             std::string* unknown = nullptr);
StartAction ParseStartAction(int argc, char** argv, std::string* unknown = nullptr);

// What --help prints, in the terminal's language (TerminalLanguage).
std::string HelpText(Language language = Language::English);

// What a command line the program does not understand gets on the error stream: the argument at
// fault and the usage.
std::string UsageErrorText(const std::string& unknown);

// The exit status of a command line the program does not understand.
inline constexpr int kUsageExitCode = 2;

} // namespace vp
