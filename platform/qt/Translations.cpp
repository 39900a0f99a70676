/*
 * Keeps one process-wide list of translators and swaps its whole content when the language is set.
 * InstallTranslations empties the list, then install adds to it file by file; translatedText asks
 * the application, which searches whatever is installed at that moment.
 */
#include "platform/qt/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

namespace vp {

namespace {

// Where each area's English is embedded (the resource prefix of vp_add_translations).
constexpr char kOwnTranslations[] = ":/i18n";
constexpr char kEnglishSuffix[] = "_en.qm";

std::vector<std::unique_ptr<QTranslator>>& installed() {
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}

// The application keeps only a pointer, so the list must own the translator while it is installed;
// one that fails to load or install is freed on return.
bool install(const QString& file, const QString& folder = {}) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file, folder) || !QCoreApplication::installTranslator(translator.get()))
        return false;
    installed().push_back(std::move(translator));
    return true;
}

} // namespace

int InstallTranslations(Language language) {
    for (const auto& translator : installed())
        QCoreApplication::removeTranslator(translator.get());
    installed().clear();

    int loaded = 0;
    if (language == Language::English) {
        const QDir folder(kOwnTranslations);
        for (const QString& name : folder.entryList({QString("*") + kEnglishSuffix}, QDir::Files))
            loaded += install(folder.filePath(name)) ? 1 : 0;
    } else {
        loaded +=
            install("qtbase_zh_CN", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ? 1 : 0;
    }
    return loaded;
}

std::string translatedText(const char* context, const char* source) {
    return QCoreApplication::translate(context, source).toStdString();
}

std::string translatedText(const ShownText& text) {
    // The pattern is looked up with its placeholders still in it, because the filled text would
    // match no entry.
    return FillPlaceholders(translatedText(text.context, text.source), text.arguments);
}

} // namespace vp
