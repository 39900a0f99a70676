/*
 * Translates a fault from the inside out: the finished cause becomes the sentence's first
 * argument, ahead of those it already has.
 */
#include "recording/ui/RecordingTexts.h"

#include "platform/qt/Translations.h"

namespace vp {

std::string translatedText(const FaultText& fault) {
    ShownText whole = fault.sentence;
    whole.arguments.insert(whole.arguments.begin(), translatedText(fault.cause));
    return translatedText(whole);
}

} // namespace vp
