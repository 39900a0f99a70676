// The program's language for the length of one test of the recording windows: installed before the
// test makes its windows (they translate their texts as they build them), Chinese again afterwards
// as every other test expects. User-interface thread.
#pragma once

#include "platform/qt/Translations.h"

namespace vp::testing {

class ProgramLanguage {
public:
    explicit ProgramLanguage(Language language) : m_loaded(InstallTranslations(language)) {}
    ~ProgramLanguage() { InstallTranslations(Language::Chinese); }
    ProgramLanguage(const ProgramLanguage&) = delete;
    ProgramLanguage& operator=(const ProgramLanguage&) = delete;

    // The translation files put in place: at least the recording's English, or Qt's Chinese.
    int loaded() const { return m_loaded; }

private:
    int m_loaded;
};

} // namespace vp::testing
