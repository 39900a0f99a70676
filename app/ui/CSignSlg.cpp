/*
 * Lets the user edit the recorder's settings on working copies and writes them back only on apply
 * or confirm. signTemplate lists the controls, onInitDialog copies the live settings into members
 * and lays an owner-drawn button or label over each matching control, and onCommand turns a
 * control id into a changed member, a repainted button and a lit apply button. The hotkeys are the
 * exception: the picker registers a key through the host while the dialog is still open, so cancel
 * has to register the former one again. The host is borrowed and has to outlive the dialog.
 */
#include "app/ui/CSignSlg.h"

#include "app/ui/CKeyboardDlg.h"
#include "app/ui/SettingsDialogHost.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/qt/Translations.h"
#include "settings/FrameSizeChoices.h"
#include "settings/SettingsTexts.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>

#include <algorithm>

namespace vp {

namespace {

// After the program's own hotkey where the desktop's shortcuts portal holds no key for it: under
// XWayland the key then reaches the program only while one of its windows has the focus.
constexpr char kNoDesktopKeySuffix[] =
    VP_TRANSLATE_NOOP("Settings", "（桌面未绑定，仅在本程序窗口内有效）");

// Buttons of 36 at steps of 40 leave gaps of 4. The twelfth frame rate button starts at 96 + 11 *
// 40 = 536 and ends at 572, 16 short of the dialog's width of 588.
constexpr int kLabelLeft = 16, kLabelWidth = 72, kRowLeft = 96, kStep = 40, kKey = 36, kHigh = 24;

Rect at(int left, int top, int width, int height = kHigh) {
    return Rect::fromSize(left, top, width, height);
}

// "其他…" while the size target is one of the three, else the target itself ("10M").
std::string otherSizeCaption(int32_t megabytes) {
    return megabytes > 3 ? std::to_string(megabytes) + "M" : translatedText("Settings", "其他…");
}

// A language's own name stays as it is written in that language.
std::string languageCaption(size_t index) {
    return index == 0   ? translatedText("Settings", "自动")
           : index == 1 ? translatedText("Settings", "中文")
                        : "English";
}

ControlTemplate label(int id, const std::string& text, int top) {
    return {id, ControlKind::Label, text, at(kLabelLeft, top, kLabelWidth)};
}

ControlTemplate button(int id, const std::string& text, Rect rect) {
    return {id, ControlKind::Button, text, rect};
}

// One row per setting: its label at the left, its buttons after it; the note above the two size
// rows (file size, then frame size); confirm, cancel and apply at the bottom right.
DialogTemplate signTemplate() {
    // The height starts as 0 and is filled in at the end, once the last row's position is known.
    DialogTemplate t{CSignSlg::kTemplateId, 588, 0, translatedText("Settings", "设置"), {}};
    auto& c = t.controls;
    c.push_back(label(1043, translatedText("Settings", "帧/秒"), 16));
    for (int i = 0; i < 12; ++i) {
        // The ids run on from kFpsFirst in step with the rates, and onCommand counts on that when
        // it works the rate out from the id.
        c.push_back(button(CSignSlg::kFpsFirst + i, std::to_string(i + 1),
                           at(kRowLeft + i * kStep, 16, kKey)));
    }
    c.push_back(label(1062, translatedText("Settings", "长度(秒)"), 52));
    for (size_t i = 0; i < CSignSlg::kLengthIds.size(); ++i) {
        // kLengthIds and kLengths are paired by index, here as well as in lengthId and onCommand,
        // so an entry added to one needs its partner at the same place in the other.
        c.push_back(button(CSignSlg::kLengthIds[i], std::to_string(CSignSlg::kLengths[i]),
                           at(kRowLeft + static_cast<int>(i) * kStep, 52, kKey)));
    }
    c.push_back(label(1072, translatedText("Settings", "录像/停止"), 88));
    c.push_back(button(CSignSlg::kHotkeyButton, "", at(kRowLeft, 88, 316)));
    c.push_back(label(1078, translatedText("Settings", "色彩表现"), 124));
    c.push_back(button(CSignSlg::kDitherButton, translatedText("Settings", "色彩抖动"),
                       at(kRowLeft, 124, 96)));
    c.push_back(label(1083, translatedText("Settings", "水印"), 160));
    c.push_back({CSignSlg::kSignEdit, ControlKind::Edit, "", at(kRowLeft, 160, 316)});
    c.push_back(
        {1082, ControlKind::Label,
         translatedText("Settings",
                        "为支持一键录像、一键分享的理念，生成的动图会被压缩到兼容性最好的尺寸"),
         at(kLabelLeft, 196, 556)});
    c.push_back(label(1076, translatedText("Settings", "文件大小"), 228));
    // Steps of 64 put these at 96, 160 and 224. The next place, 288, is taken by kOtherSizeButton,
    // which is added further down.
    for (int i = 0; i < 3; ++i) {
        c.push_back(button(CSignSlg::kSizeFirst + i, std::to_string(i + 1) + "M",
                           at(kRowLeft + i * 64, 228, 56)));
    }
    c.push_back(label(1071, translatedText("Settings", "动图尺寸"), 264));
    // The index ties three things together: the button's id, its entry in kFrameSizeChoices and
    // the value kept in m_frameSize.
    for (size_t i = 0; i < CSignSlg::kFrameSizeIds.size(); ++i) {
        c.push_back(button(CSignSlg::kFrameSizeIds[i],
                           translatedText("Settings", kFrameSizeChoices[i].label),
                           at(kRowLeft + static_cast<int>(i) * 64, 264, 56)));
    }
    c.push_back(label(1077, "QQ", 300));
    c.push_back(
        button(CSignSlg::kQqButton, translatedText("Settings", "QQ表情"), at(kRowLeft, 300, 96)));
    // Rows added later come after all of the above, which keeps its order; confirm, cancel and
    // apply close the dialog below every row.
    c.push_back(
        button(CSignSlg::kOtherSizeButton, otherSizeCaption(0), at(kRowLeft + 192, 228, 72)));
    int top = 336;
    c.push_back(label(1100, translatedText("Settings", "暂停/继续"), top));
    c.push_back(button(CSignSlg::kPauseHotkeyButton, "", at(kRowLeft, top, 316)));
    top += 36;
    c.push_back(label(1102, translatedText("Settings", "倒计时(秒)"), top));
    for (size_t i = 0; i < CSignSlg::kCountdownIds.size(); ++i) {
        c.push_back(button(CSignSlg::kCountdownIds[i], std::to_string(CSignSlg::kCountdowns[i]),
                           at(kRowLeft + static_cast<int>(i) * kStep, top, kKey)));
    }
    top += 36;
    c.push_back(label(1106, translatedText("Settings", "鼠标指针"), top));
    c.push_back(button(CSignSlg::kCursorButton, translatedText("Settings", "录制鼠标指针"),
                       at(kRowLeft, top, 120)));
    top += 36;
    c.push_back(label(1108, translatedText("Settings", "通知"), top));
    c.push_back(button(CSignSlg::kNotifyButton, translatedText("Settings", "完成时通知"),
                       at(kRowLeft, top, 120)));
    top += 36;
    c.push_back(label(1110, translatedText("Settings", "画质"), top));
    c.push_back(button(CSignSlg::kBestButton, translatedText("Settings", "画质优先"),
                       at(kRowLeft, top, 120)));
    top += 36;
    c.push_back(label(CSignSlg::kLanguageLabel, translatedText("Settings", "语言"), top));
    for (size_t i = 0; i < CSignSlg::kLanguageIds.size(); ++i) {
        c.push_back(button(CSignSlg::kLanguageIds[i], languageCaption(i),
                           at(kRowLeft + static_cast<int>(i) * 72, top, 64)));
    }
    c.push_back({CSignSlg::kLanguageNote, ControlKind::Label,
                 translatedText("Settings", "重新启动后生效"),
                 at(kRowLeft + 3 * 72 + 8, top, 200)});
    // A wider step than the 36 between rows sets the closing buttons apart. The last of them ends
    // at 500 + 72 = 572, in line with the frame rate row.
    top += 52;
    c.push_back(
        button(CSignSlg::kConfirmButton, translatedText("Settings", "确定"), at(348, top, 72)));
    c.push_back(button(kIdCancel, translatedText("Settings", "取消"), at(424, top, 72)));
    c.push_back(
        button(CSignSlg::kApplyButton, translatedText("Settings", "应用"), at(500, top, 72)));
    // With the rows as they are, top goes from 336 through five steps of 36 to 516, then by 52 to
    // 568, so the height is 568 + 24 + 16 = 608. A row added with its own step makes the dialog
    // grow by itself.
    t.height = top + kHigh + 16;
    return t;
}

// The question of 其他… in the dialog's own dark colours.
constexpr char kAskStyle[] =
    "QDialog { background: rgb(39, 39, 39); }"
    "QLabel { color: white; }"
    "QSpinBox { background: rgb(78, 78, 78); color: white; border: 1px solid rgb(96, 96, 96);"
    " padding: 2px 4px; min-width: 80px; }"
    "QPushButton { background: rgb(78, 78, 78); color: white; border: 1px solid rgb(96, 96, 96);"
    " padding: 4px 16px; min-width: 48px; }"
    "QPushButton:hover { background: rgb(96, 96, 96); }";

// Pairs a button's id with its hint in source form; hintOf translates it at lookup, which lets the
// table be a compile-time constant.
struct Hint {
    int id;
    const char* text;
};

constexpr Hint kHints[] = {
    {CSignSlg::kHotkeyButton, VP_TRANSLATE_NOOP("Settings", "设置全局 录像/停止 快捷键")},
    {CSignSlg::kDitherButton,
     VP_TRANSLATE_NOOP("Settings", "使用色彩抖动的动图看上去颜色更丰富，更适合录制来自视频的内容，"
                                   "但是生成速度比较慢并且文件体积会稍大")},
    {CSignSlg::kSizeFirst,
     VP_TRANSLATE_NOOP("Settings", "1M的动图在PC、手机、平板电脑上兼容性最好，下载快、流量小")},
    {CSignSlg::kSizeFirst + 1,
     VP_TRANSLATE_NOOP("Settings", "百度贴吧、新浪微博适合使用不超过2M的动图文件")},
    {CSignSlg::kSizeFirst + 2, VP_TRANSLATE_NOOP("Settings", "QQ表情最大支持3M动图文件")},
    {1074, VP_TRANSLATE_NOOP("Settings", "320像素宽的动图最小巧，生成最快")},
    {1079, VP_TRANSLATE_NOOP("Settings", "480像素宽，兼顾清晰和体积")},
    {1080, VP_TRANSLATE_NOOP("Settings", "640像素宽，文字更清楚，生成稍慢")},
    {1081, VP_TRANSLATE_NOOP("Settings", "800像素宽，适合录制文字和界面，生成较慢")},
    {1086, VP_TRANSLATE_NOOP(
               "Settings",
               "在文件大小以内尽量大：按录像区域的原尺寸（最大1920×1080）生成，放不下时自动缩小")},
    {CSignSlg::kQqButton,
     VP_TRANSLATE_NOOP("Settings", "生成动动图能直接在QQ聊天栏发送.QQ聊天表情最大支持3M的动图")},
    {CSignSlg::kPauseHotkeyButton, VP_TRANSLATE_NOOP("Settings", "设置全局 暂停/继续 快捷键")},
    {1103, VP_TRANSLATE_NOOP("Settings", "按下录像后立即开始")},
    {1104, VP_TRANSLATE_NOOP("Settings", "按下录像后倒数3秒再开始，倒数的数字不会录进动图")},
    {1105, VP_TRANSLATE_NOOP("Settings", "按下录像后倒数5秒再开始，倒数的数字不会录进动图")},
    {CSignSlg::kCursorButton,
     VP_TRANSLATE_NOOP("Settings", "把鼠标指针录进动图，适合录制操作教程")},
    {CSignSlg::kNotifyButton,
     VP_TRANSLATE_NOOP("Settings", "录像面板隐藏时，动图生成后在桌面右上角提示")},
    {CSignSlg::kBestButton,
     VP_TRANSLATE_NOOP("Settings", "同样的体积下画面更清晰：只存每帧变化的部分，尽量用满目标大小")},
};

// An id without a hint gives an empty string, so a button may be added without an entry in kHints.
std::string hintOf(int id) {
    if (id == CSignSlg::kOtherSizeButton)
        return translatedText(
            "Settings", "1到100之间的其他大小(兆)，例如GitHub、Discord适合使用不超过10M的动图文件");
    if (id == CSignSlg::kLanguageIds[0])
        return translatedText("Settings", "跟随桌面的语言");
    for (const Hint& hint : kHints) {
        if (hint.id == id) {
            return translatedText("Settings", hint.text);
        }
    }
    return {};
}

// A key of 0 means that no hotkey is set, so an unset hotkey matches nothing, not even another
// unset one.
bool sameCombination(const HotkeySpec& a, uint8_t ctrl, uint8_t alt, uint8_t shift, int32_t key) {
    return a.key != 0 && a.key == key && a.ctrl == ctrl && a.alt == alt && a.shift == shift;
}

// What the picker registers its compositions through: the start/stop or the pause hotkey's own
// registration, and the other one's combination counts as taken, since one key cannot do both.
class PickerHost final : public SettingsDialogHost {
public:
    // With pause true the picker is choosing the pause hotkey, so the combination to keep clear of
    // is the start/stop one, and the other way round.
    PickerHost(SettingsDialogHost& host, bool pause) : m_host(host), m_pause(pause) {}
    RecorderSettings& liveSettings() override { return m_host.liveSettings(); }
    bool registerHotkey(uint8_t ctrl, uint8_t alt, uint8_t shift, int32_t key) override {
        // Read anew at each call, so the check is made against the other hotkey as it stands now.
        // On a clash the real host is not asked and no registration changes.
        const RecorderSettings& live = m_host.liveSettings();
        if (sameCombination(m_pause ? live.hotkey : live.pauseHotkey, ctrl, alt, shift, key))
            return false;
        return m_pause ? m_host.registerPauseHotkey(ctrl, alt, shift, key)
                       : m_host.registerHotkey(ctrl, alt, shift, key);
    }
    // Names the use that blocks a combination, which is the other hotkey's: while the pause key is
    // being picked, the answer is the start/stop label. Empty means that neither of the program's
    // own hotkeys is in the way.
    std::string ownUseOf(uint8_t ctrl, uint8_t alt, uint8_t shift, int32_t key) const override {
        const RecorderSettings& live = m_host.liveSettings();
        if (!sameCombination(m_pause ? live.hotkey : live.pauseHotkey, ctrl, alt, shift, key))
            return {};
        return m_pause ? translatedText("Settings", "录像/停止")
                       : translatedText("Settings", "暂停/继续");
    }
    void setRecorderIdleLabel(const std::string& text) override {
        m_host.setRecorderIdleLabel(text);
    }
    void setStartButtonLabel(const std::string& text) override { m_host.setStartButtonLabel(text); }
    void saveSettings() override { m_host.saveSettings(); }

private:
    SettingsDialogHost& m_host;
    bool m_pause;
};

} // namespace

// Each hotkey is held twice: the one in force, which cancel goes back to, and the new one, which
// the picker edits. The new ones are initialised from those in force, so the class has to declare
// the in-force members first, as members are initialised in order of declaration.
CSignSlg::CSignSlg(SettingsDialogHost& host)
    : Dialog(signTemplate()), m_host(host), m_hotkeyInForce(host.liveSettings().hotkey),
      m_newHotkey(m_hotkeyInForce), m_pauseInForce(host.liveSettings().pauseHotkey),
      m_newPause(m_pauseInForce) {
    setEraseColour(kDarkBackground);
    setDragByClient(true);
}

// The callback set in onInitDialog captures this dialog, and the host lives on after it.
CSignSlg::~CSignSlg() {
    m_host.onDesktopShortcutChanged = nullptr;
}

// Needs m_hotkeyButton, so it can run only after onInitDialog has made the buttons. A text granted
// by the desktop wins over the stored combination. The suffix is added only to a hotkey that is
// set and did not fail; otherwise showHotkey picks the wording for unset, taken or plain keys.
void CSignSlg::showHotkeyInForce(const HotkeySpec& hotkey) {
    const std::string granted = m_host.desktopShortcutText();
    if (!granted.empty())
        m_hotkeyButton->setOverlayText(granted); // the desktop decides the key there
    else if (m_host.desktopHoldsNoKey() && hotkey.isSet() && !hotkey.failed)
        m_hotkeyButton->setOverlayText(HotkeyText(hotkey) +
                                       translatedText("Settings", kNoDesktopKeySuffix));
    else
        m_hotkeyButton->showHotkey(hotkey);
}

// Returns null for an id without a button. select relies on this, as the id lookups answer 0 when
// a value has no button of its own.
CSelectButton* CSignSlg::button(int id) const {
    for (const auto& button : m_buttons) {
        if (button->controlId == id) {
            return button.get();
        }
    }
    return nullptr;
}

void CSignSlg::onInitDialog() {
    // From here on the dialog works on its members; the live settings stay as they are until
    // apply, apart from what registering a picked hotkey changes.
    const RecorderSettings& live = m_host.liveSettings();
    m_fps = live.fps;
    m_time = live.time;
    m_megabytes = TargetMegabytes(live);
    m_frameSize = FrameSizeChoiceOf(live.widthMax, live.heightMax);
    m_dither = live.dither;
    m_countdown = live.more.countdown;
    m_cursor = live.more.cursor;
    m_notify = live.more.notify;
    m_best = live.more.best;
    m_language = live.more.language;

    // Every row's buttons and labels are owner-drawn over the template's controls.
    const QImage sheet = loadPngResource(CSelectButton::kSpritePng);
    for (const ControlTemplate& row : dialogTemplate().controls) {
        if (row.kind == ControlKind::Button) {
            std::unique_ptr<CSelectButton> button;
            if (row.id == kHotkeyButton || row.id == kPauseHotkeyButton) {
                // The typed pointer is kept beside the general list because only this class has
                // showHotkey. m_buttons owns the object, so m_hotkeyButton and m_pauseButton are
                // valid as long as that list keeps it.
                auto hotkeyButton = std::make_unique<CShortcutSettingWnd>();
                (row.id == kHotkeyButton ? m_hotkeyButton : m_pauseButton) = hotkeyButton.get();
                button = std::move(hotkeyButton);
            } else {
                button = std::make_unique<CSelectButton>();
            }
            button->attach(*this, row.id, sheet, hintOf(row.id));
            m_buttons.push_back(std::move(button));
        } else if (row.kind == ControlKind::Label) {
            auto overlay = std::make_unique<CNanoWnd>();
            overlay->attachAsLabel(*this, row.id, "");
            overlay->bar.fillColour = kDarkBackground;
            // Row names sit by their row; the notes read from the left.
            overlay->bar.textStyle.alignment = row.id == 1082 || row.id == kLanguageNote ? 3 : 5;
            m_labels.push_back(std::move(overlay));
        }
    }
    // The cast gives null if the control is not a line edit, and the text is then left alone.
    if (auto* edit = qobject_cast<QLineEdit*>(control(kSignEdit))) {
        edit->setStyleSheet("QLineEdit { background: rgb(78, 78, 78); color: white;"
                            " border: 1px solid rgb(96, 96, 96); padding: 0 4px; }");
        edit->setText(QString::fromStdString(live.sign));
    }

    select(kFpsFirst + m_fps - 1, true);
    // A stored length that is not among the choices gives id 0, so no button lights. The value
    // stays in m_time and apply writes it back unchanged.
    select(lengthId(m_time), true);
    // The target is already in m_megabytes; the call is made for the lit button, the caption of
    // kOtherSizeButton and the state of kQqButton.
    chooseMegabytes(m_megabytes);
    select(frameSizeId(m_frameSize), true);
    select(kDitherButton, m_dither);
    select(countdownId(m_countdown), true);
    select(kCursorButton, m_cursor);
    select(kNotifyButton, m_notify);
    select(kBestButton, m_best);
    // A stored language that is not in kLanguages leaves all of its buttons unlit.
    for (size_t i = 0; i < kLanguages.size(); ++i)
        select(kLanguageIds[i], m_language == kLanguages[i]);
    showHotkeyInForce(m_hotkeyInForce);
    m_pauseButton->showHotkey(m_pauseInForce);
    // Repaints from m_hotkeyInForce rather than from a value captured now, so it follows what
    // apply has put there since.
    m_host.onDesktopShortcutChanged = [this] {
        if (!m_hotkeyChanged) // a picked, unapplied hotkey stays on the button
            showHotkeyInForce(m_hotkeyInForce);
    };
    select(kApplyButton, false);

    // Centred on the desktop: at a width of 588 on a desktop 1920 wide, the offset is (1920 - 588)
    // / 2 = 666. Adding left and top keeps this right for a desktop area that does not start at 0.
    setFixedSize(size());
    const Rect desktop = desktopRect();
    move(desktop.left + (desktop.width() - width()) / 2,
         desktop.top + (desktop.height() - height()) / 2);
}

int CSignSlg::lengthId(int32_t seconds) const {
    for (size_t i = 0; i < kLengths.size(); ++i) {
        if (kLengths[i] == seconds) {
            return kLengthIds[i];
        }
    }
    return 0;
}

// A choice outside the list, such as a negative one for limits that match no entry, gives 0 and so
// no button.
int CSignSlg::frameSizeId(int32_t choice) const {
    return choice >= 0 && choice < int32_t(kFrameSizeIds.size()) ? kFrameSizeIds[size_t(choice)]
                                                                 : 0;
}

int CSignSlg::countdownId(int32_t seconds) const {
    for (size_t i = 0; i < kCountdowns.size(); ++i) {
        if (kCountdowns[i] == seconds) {
            return kCountdownIds[i];
        }
    }
    return 0;
}

// A target of 2 gives kSizeFirst + 1 and a target of 10 gives kOtherSizeButton. Targets start at
// 1, as 0 would give the id before kSizeFirst.
int CSignSlg::sizeId(int32_t megabytes) const {
    return megabytes <= 3 ? kSizeFirst + megabytes - 1 : kOtherSizeButton;
}

// Selects the target's button; 其他… reads the target while it is none of the three, and QQ表情
// stays on while a QQ chat takes such a GIF.
void CSignSlg::chooseMegabytes(int32_t megabytes) {
    // The old button has to be found before m_megabytes changes. From 10 to 20 both ids are the
    // same, and the button goes off and on again. The dirty mark is left to the callers, so that
    // onInitDialog can use this without lighting apply.
    select(sizeId(m_megabytes), false);
    m_megabytes = megabytes;
    select(sizeId(m_megabytes), true);
    if (CSelectButton* other = button(kOtherSizeButton))
        other->setOverlayText(otherSizeCaption(m_megabytes));
    select(kQqButton, m_megabytes <= 3);
}

void CSignSlg::askOtherMegabytes() {
    QInputDialog ask(this);
    ask.setWindowTitle(QCoreApplication::translate("Settings", "文件大小"));
    ask.setLabelText(QCoreApplication::translate("Settings", "动图文件的大小(兆)，1到100之间："));
    ask.setInputMode(QInputDialog::IntInput);
    ask.setIntRange(1, kMostMegabytes);
    ask.setIntValue(m_megabytes);
    ask.setOkButtonText(QCoreApplication::translate("Settings", "确定"));
    ask.setCancelButtonText(QCoreApplication::translate("Settings", "取消"));
    ask.setStyleSheet(kAskStyle);
    // Cancelling and confirming the same number both leave the dialog unmarked. An answer of 1 to
    // 3 is taken too and lights the matching fixed button: 2 lights the 2M one.
    if (ask.exec() != QDialog::Accepted || ask.intValue() == m_megabytes)
        return;
    chooseMegabytes(ask.intValue());
    markDirty();
}

void CSignSlg::chooseLanguage(size_t index) {
    // The index comes from a position in kLanguageIds, so kLanguages must have an entry at the
    // same place.
    if (m_language == kLanguages[index])
        return;
    for (size_t i = 0; i < kLanguages.size(); ++i)
        select(kLanguageIds[i], i == index);
    m_language = kLanguages[index];
    markDirty();
}

void CSignSlg::select(int id, bool on) {
    if (CSelectButton* found = button(id)) {
        found->setSelected(on);
    }
}

// The lit button is only a sign of pending changes: onCommand runs apply whether it is lit or not.
void CSignSlg::markDirty() {
    m_dirty = true;
    select(kApplyButton, true);
}

// chosen refers to the dialog's own member, while oldId is worked out by the caller before the
// call and so still names the former value's button. Going from 5 to 8 frames, oldId is kFpsFirst
// + 4 and newId is kFpsFirst + 7. A click on the current choice changes nothing and leaves apply
// as it was.
void CSignSlg::choose(int32_t& chosen, int32_t value, int oldId, int newId) {
    if (value == chosen) {
        return;
    }
    chosen = value;
    select(oldId, false);
    select(newId, true);
    markDirty();
}

void CSignSlg::onCommand(int id) {
    // Lengths, frame sizes and countdowns are looked up in their id lists, since their values
    // cannot be worked out from the id; the position found is the index of the value.
    const auto length = std::find(kLengthIds.begin(), kLengthIds.end(), id);
    const auto frameSize = std::find(kFrameSizeIds.begin(), kFrameSizeIds.end(), id);
    const auto countdown = std::find(kCountdownIds.begin(), kCountdownIds.end(), id);
    if (id >= kFpsFirst && id < kFpsFirst + 12) {
        choose(m_fps, id - kFpsFirst + 1, kFpsFirst + m_fps - 1, id);
    } else if (id >= kSizeFirst && id < kSizeFirst + 3) {
        if (id - kSizeFirst + 1 != m_megabytes) {
            chooseMegabytes(id - kSizeFirst + 1);
            markDirty();
        }
    } else if (id == kOtherSizeButton) {
        askOtherMegabytes();
    } else if (id == kQqButton) {
        // A QQ chat takes GIFs of up to 3 MB: a larger target goes back to that.
        if (m_megabytes > 3) {
            // A target of 10 becomes 3: the 3M button lights and the other one shows its general
            // caption again. At 3 or less a click does nothing, so this button cannot be switched
            // off by itself.
            chooseMegabytes(3);
            markDirty();
        }
    } else if (const auto language = std::find(kLanguageIds.begin(), kLanguageIds.end(), id);
               language != kLanguageIds.end()) {
        chooseLanguage(size_t(language - kLanguageIds.begin()));
    } else if (length != kLengthIds.end()) {
        choose(m_time, kLengths[static_cast<size_t>(length - kLengthIds.begin())], lengthId(m_time),
               id);
    } else if (frameSize != kFrameSizeIds.end()) {
        choose(m_frameSize, int32_t(frameSize - kFrameSizeIds.begin()), frameSizeId(m_frameSize),
               id);
    } else if (countdown != kCountdownIds.end()) {
        choose(m_countdown, kCountdowns[size_t(countdown - kCountdownIds.begin())],
               countdownId(m_countdown), id);
    } else if (id == kCursorButton || id == kNotifyButton || id == kBestButton) {
        // A reference to the member behind the clicked button, so one toggle serves all three
        // switches.
        bool& on = id == kCursorButton ? m_cursor : id == kNotifyButton ? m_notify : m_best;
        on = !on;
        select(id, on);
        markDirty();
    } else if (id == kPauseHotkeyButton) {
        pickPauseHotkey();
    } else if (id == kDitherButton) {
        m_dither = !m_dither;
        select(kDitherButton, m_dither);
        markDirty();
    } else if (id == kHotkeyButton) {
        pickHotkey();
    } else if (id == kApplyButton) {
        apply();
    } else if (id == kConfirmButton || id == kIdOk) {
        // Enter confirms too, as the dialog's OK.
        apply();
        endDialog(kIdOk);
    } else if (id == kIdCancel) {
        cancel();
    }
}

void CSignSlg::onEditChange(int id) {
    if (id == kSignEdit) {
        // The text itself stays in the edit control until apply reads it from there.
        markDirty();
    }
}

// Shows the picker for one of the two hotkeys while this dialog is hidden; a key taken becomes
// the dialog's new choice for it (registered, as the picker only accepts keys it could grab).
void CSignSlg::pickInto(HotkeySpec& hotkey, bool pause, bool& changed,
                        CShortcutSettingWnd& button) {
    hide();
    // Declared before the picker, which is given a reference to it, and so destroyed after it.
    PickerHost host(m_host, pause);
    CKeyboardDlg picker(hotkey, host);
    picker.setOwner(owner()); // this dialog is hidden meanwhile
    picker.doModal();
    // Without an accepted key, hotkey and changed keep what an earlier pick left in them. The
    // in-force copy is not touched in either case, as cancel needs it.
    if (picker.accepted) {
        changed = true;
        hotkey = picker.hotkey;
        hotkey.registered = 1;
        hotkey.failed = 0;
        button.showHotkey(hotkey);
        markDirty();
    }
    show();
}

void CSignSlg::pickHotkey() {
    // Passing m_newHotkey rather than the one in force makes a second pick start from the first.
    pickInto(m_newHotkey, false, m_hotkeyChanged, *m_hotkeyButton);
}

void CSignSlg::pickPauseHotkey() {
    pickInto(m_newPause, true, m_pauseChanged, *m_pauseButton);
}

void CSignSlg::apply() {
    RecorderSettings& live = m_host.liveSettings();
    live.fps = m_fps;
    SetTargetMegabytes(live, m_megabytes);
    if (m_frameSize >= 0) { // limits edited into the file by hand stay until a choice is made
        live.widthMax = kFrameSizeChoices[size_t(m_frameSize)].widthMax;
        live.heightMax = kFrameSizeChoices[size_t(m_frameSize)].heightMax;
    }
    live.dither = m_dither;
    live.more.countdown = m_countdown;
    live.more.cursor = m_cursor;
    live.more.notify = m_notify;
    live.more.best = m_best;
    live.more.language = m_language; // read at the next start
    live.sign = controlText(kSignEdit);
    // Compared before live.time is overwritten, so the recorder's idle label is set only when the
    // length really changes.
    if (m_time != live.time) {
        live.time = m_time;
        m_host.setRecorderIdleLabel(translatedText(IdleLabelText(m_time)));
    }
    if (m_hotkeyChanged) {
        // The outcome is taken from live.hotkey after the call, not from the picked value, so a
        // registration that failed shows on the button and in the start button's label.
        m_host.registerHotkey(m_newHotkey.ctrl, m_newHotkey.alt, m_newHotkey.shift,
                              m_newHotkey.key);
        // Once this is down, onDesktopShortcutChanged may repaint the button again.
        m_hotkeyChanged = false;
        // From now on cancel goes back to the applied hotkey, not to the one the dialog opened
        // with.
        m_hotkeyInForce = live.hotkey;
        m_newHotkey = live.hotkey;
        m_host.hotkeyApplied();
        showHotkeyInForce(live.hotkey); // taken since it was picked: say so
        m_host.setStartButtonLabel(translatedText(StartButtonLabelText(live.hotkey)));
    }
    if (m_pauseChanged) {
        m_host.registerPauseHotkey(m_newPause.ctrl, m_newPause.alt, m_newPause.shift,
                                   m_newPause.key);
        m_pauseChanged = false;
        m_pauseInForce = live.pauseHotkey;
        m_newPause = live.pauseHotkey;
        m_pauseButton->showHotkey(live.pauseHotkey);
    }
    // Saved after both registrations, so that what they left in the live settings is included.
    m_host.saveSettings();
    m_dirty = false;
    select(kApplyButton, false);
}

// Undoes only hotkeys picked since the last apply, as those are the one change made outside the
// dialog. The other edits live in members and are dropped with it, while settings already applied
// stay.
void CSignSlg::cancel() {
    if (m_hotkeyChanged) {
        m_host.registerHotkey(m_hotkeyInForce.ctrl, m_hotkeyInForce.alt, m_hotkeyInForce.shift,
                              m_hotkeyInForce.key);
        m_hotkeyChanged = false;
    }
    if (m_pauseChanged) {
        m_host.registerPauseHotkey(m_pauseInForce.ctrl, m_pauseInForce.alt, m_pauseInForce.shift,
                                   m_pauseInForce.key);
        m_pauseChanged = false;
    }
    endDialog(kIdCancel);
}

} // namespace vp
