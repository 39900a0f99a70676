// The recording area's texts in the program's language, for its windows (toolbar, panel, picker):
// the library that carries the area's English. The marked Chinese texts of recording/ are shown
// with translatedText() (platform/qt/Translations.h); this adds the one form that needs more than a
// lookup. User-interface thread.
#pragma once

#include "recording/RecordingFault.h"

#include <string>

namespace vp {

// The fault in the program's language: the cause translated and filled in, then the sentence
// around it.
std::string translatedText(const FaultText& fault);

} // namespace vp
