// What vorplex-gif prints for --help and after a usage error, in English or Chinese (the
// terminal's language, TerminalLanguage). Constant texts, any thread.
#pragma once

#include "platform/Language.h"

namespace vp {

const char* UsageText(Language language);

} // namespace vp
