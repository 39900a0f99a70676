// How damaged clip records are reported. The clip reader never shows anything itself: it calls
// one process-wide handler, which the program sets to show its (empty) message box and tests and
// tools set to count. Parsing goes on after the report. The handler is called on the thread that
// called the clip function (for a conversion, the conversion thread, never its helpers), one
// report at a time per such thread; it must be safe to call from a conversion thread.
#pragma once

namespace vp {

enum class ClipDamage {
    HeadMark,      // a record does not start with "daeh"
    TailMark,      // a record does not end with "liat"
    DecodedLength, // the unpacked data is not as long as the record says
};

using ClipDamageHandler = void (*)(ClipDamage);

// Sets the handler (nullptr: ignore reports) and returns the one it replaces.
ClipDamageHandler SetClipDamageHandler(ClipDamageHandler handler);
void ReportClipDamage(ClipDamage damage);

} // namespace vp
