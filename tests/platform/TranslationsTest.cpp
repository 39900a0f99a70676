#include "platform/qt/Translations.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <string>

namespace vp {
namespace {

class TranslationsTest : public ::testing::Test {
protected:
    // Every test leaves the program as main() leaves it under the C locale.
    void TearDown() override { InstallTranslations(Language::Chinese); }
};

std::string buttonText(QMessageBox::StandardButton which) {
    QMessageBox box(QMessageBox::Information, "Vorplex", "", which);
    return box.button(which)->text().toStdString();
}

std::string boxButtonText(QDialogButtonBox::StandardButton which) {
    QDialogButtonBox box(which);
    return box.button(which)->text().toStdString();
}

// Under Chinese (zh* and the C locale) Qt's own buttons speak Chinese too, from Qt's own
// translations; under English they keep Qt's English.
TEST_F(TranslationsTest, QtsOwnButtonsFollowTheLanguage) {
    ASSERT_GE(InstallTranslations(Language::Chinese), 1) << "qtbase_zh_CN.qm is missing";
    EXPECT_EQ(buttonText(QMessageBox::Ok), "确定");
    EXPECT_EQ(boxButtonText(QDialogButtonBox::Cancel), "取消");
    EXPECT_EQ(boxButtonText(QDialogButtonBox::Save), "保存");
    EXPECT_EQ(boxButtonText(QDialogButtonBox::Apply), "应用");

    InstallTranslations(Language::English);
    EXPECT_EQ(buttonText(QMessageBox::Ok), "OK");
    EXPECT_EQ(boxButtonText(QDialogButtonBox::Cancel), "Cancel");
    EXPECT_EQ(boxButtonText(QDialogButtonBox::Save), "Save");
}

// The English embedded under :/i18n (this test's own, from TranslationsTest_en.ts) is found and
// used; under Chinese the source comes back byte for byte, as it does for a text without a
// translation.
TEST_F(TranslationsTest, OurTextsTranslateAndFillTheirPlaceholders) {
    const ShownText frames{
        "TranslationsTest", VP_TRANSLATE_NOOP("TranslationsTest", "第%1帧，共%2帧"), {"2", "9"}};
    const char* untranslated = VP_TRANSLATE_NOOP("TranslationsTest", "没有译文");

    ASSERT_GE(InstallTranslations(Language::English), 1);
    EXPECT_EQ(translatedText("TranslationsTest", "剪辑"), "Trim");
    EXPECT_EQ(translatedText(frames), "9 frames, this is frame 2");
    EXPECT_EQ(translatedText("TranslationsTest", untranslated), "没有译文");
    EXPECT_EQ(translatedText("AnotherArea", "剪辑"), "剪辑"); // contexts keep areas apart

    InstallTranslations(Language::Chinese);
    EXPECT_EQ(translatedText("TranslationsTest", "剪辑"), "剪辑");
    EXPECT_EQ(translatedText(frames), "第2帧，共9帧");
}

} // namespace
} // namespace vp
