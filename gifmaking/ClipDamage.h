// How damaged clip records are reported. The clip reader never shows anything itself: it calls
// one process-wide handler, which the program sets to show its (empty) message box and tests and
// tools set to count. Parsing goes on after the report. The handler may be called from any thread
// that reads clips, so it must be safe to call from the conversion thread.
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
