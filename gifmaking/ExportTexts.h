// What an export says to the user when it cannot finish: the shown sentences of the export engine
// in one table, so that they can be translated with the program's other texts. The engine hands
// the Chinese sentence on; a window recognises it again to show it in the program's language.
// Any thread.
#pragma once

#include "platform/ShownText.h"

#include <optional>
#include <string>

namespace vp {

enum class ExportTextId {
    Cancelled,     // the user stopped the export
    Unreadable,    // the work's frames cannot be read
    TooSmall,      // no picture size fits the target
    NoEncoder,     // %1: the encoder this system's libraries lack
    EncodeFailed,  // %1: the format
    WriteFailed,   // %1: the file, %2: why
    UnknownFormat, // the job names no format the engine writes
};

// The sentence, its %1 and %2 replaced by `first` and `second`.
std::string ExportText(ExportTextId id, const std::string& first = {},
                       const std::string& second = {});

// The sentence of the table that ExportText made `sentence` from, with the values it filled in,
// for translatedText; none for any other text (a library's own message, say).
std::optional<ShownText> RecogniseExportText(const std::string& sentence);

} // namespace vp
