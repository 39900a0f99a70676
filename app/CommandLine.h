// What a start of the program is asked to do, read from its command line before anything else.
// Options the program does not know are left to Qt, which has options of its own (-platform,
// -display); so only ours are picked out here.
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
};

// The first of --version and --help decides; otherwise the last of --toggle, --pause and --cancel.
StartAction ParseStartAction(const std::vector<std::string>& arguments);
StartAction ParseStartAction(int argc, char** argv);

// What --help prints, in the terminal's language (TerminalLanguage).
std::string HelpText(Language language = Language::English);

} // namespace vp
