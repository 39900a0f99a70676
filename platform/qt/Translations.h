// The program's language at run time: the translators installed on the application at start,
// and the lookup windows use for their texts (tr() for a class with Q_OBJECT, these functions for
// the rest and for what windowless code hands over). The translators belong to the application
// object; user-interface thread only.
#pragma once

#include "platform/Language.h"
#include "platform/ShownText.h"

#include <string>

namespace vp {

// Puts the translators for language in place, in place of any this function installed before.
// English: every area's English (the .qm files built from translations/ and embedded under
// :/i18n). Chinese: no translator of ours (the source texts are the Chinese ones, so nothing is
// looked up and every byte stays as written), and Qt's own Chinese (qtbase_zh_CN from the
// system's Qt translations), so the standard buttons and file dialogs say 确定, 取消, 保存.
// Returns the number of translation files loaded; the application needs to exist.
int InstallTranslations(Language language);

// The text in the program's language: its translation in context, else source as it is.
// lupdate reads a call of it as QCoreApplication::translate.
std::string translatedText(const char* context, const char* source);
// The same for an assembled text: the pattern translated, then its placeholders filled.
std::string translatedText(const ShownText& text);

} // namespace vp
