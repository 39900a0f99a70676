#include "app/ui/CSignSlg.h"

#include "app/ui/CKeyboardDlg.h"
#include "app/ui/SettingsDialogHost.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "settings/SettingsTexts.h"

#include <QLineEdit>

#include <algorithm>

namespace vp {

namespace {

constexpr int kLabelLeft = 16, kLabelWidth = 72, kRowLeft = 96, kStep = 40, kKey = 36, kHigh = 24;

Rect at(int left, int top, int width, int height = kHigh) {
    return Rect::fromSize(left, top, width, height);
}

ControlTemplate label(int id, const char* text, int top) {
    return {id, ControlKind::Label, text, at(kLabelLeft, top, kLabelWidth)};
}

ControlTemplate button(int id, const std::string& text, Rect rect, bool hidden = false) {
    return {id, ControlKind::Button, text, rect, hidden};
}

// One row per setting: its label at the left, its buttons after it; the note above the size
// row; confirm, cancel and apply at the bottom right. The size row of frame dimensions is kept
// in the table but never shown.
DialogTemplate signTemplate() {
    DialogTemplate t{CSignSlg::kTemplateId, 588, 356, "设置", {}};
    auto& c = t.controls;
    c.push_back(label(1043, "帧/秒", 16));
    for (int i = 0; i < 12; ++i) {
        c.push_back(button(CSignSlg::kFpsFirst + i, std::to_string(i + 1),
                           at(kRowLeft + i * kStep, 16, kKey)));
    }
    c.push_back(label(1062, "长度(秒)", 52));
    for (size_t i = 0; i < CSignSlg::kLengthIds.size(); ++i) {
        c.push_back(button(CSignSlg::kLengthIds[i], std::to_string(CSignSlg::kLengths[i]),
                           at(kRowLeft + static_cast<int>(i) * kStep, 52, kKey)));
    }
    c.push_back(label(1072, "录像/停止", 88));
    c.push_back(button(CSignSlg::kHotkeyButton, "", at(kRowLeft, 88, 316)));
    c.push_back(label(1078, "色彩表现", 124));
    c.push_back(button(CSignSlg::kDitherButton, "色彩抖动", at(kRowLeft, 124, 96)));
    c.push_back(label(1083, "水印", 160));
    c.push_back({CSignSlg::kSignEdit, ControlKind::Edit, "", at(kRowLeft, 160, 316)});
    c.push_back({1082, ControlKind::Label,
                 "为支持一键录像、一键分享的理念，生成的动图会被压缩到兼容性最好的尺寸",
                 at(kLabelLeft, 196, 556)});
    c.push_back(label(1076, "文件大小", 228));
    for (int i = 0; i < 3; ++i) {
        c.push_back(button(CSignSlg::kSizeFirst + i, std::to_string(i + 1) + "M",
                           at(kRowLeft + i * 64, 228, 56)));
    }
    c.push_back(label(1077, "QQ", 264));
    c.push_back(button(CSignSlg::kQqButton, "QQ表情", at(kRowLeft, 264, 96)));
    // The frame-dimension row that is never shown, and the template's own OK button.
    c.push_back({1071, ControlKind::Label, "动图尺寸", at(kLabelLeft, 300, kLabelWidth), true});
    const int hiddenIds[] = {1074, 1079, 1080, 1081, 1086, 1087, 1088, 1089};
    const char* hiddenTexts[] = {"160", "240", "320", "480", "160", "240", "320", "480"};
    for (int i = 0; i < 8; ++i) {
        c.push_back(
            button(hiddenIds[i], hiddenTexts[i], at(kRowLeft + i * kStep, 300, kKey), true));
    }
    c.push_back({1090, ControlKind::Label, "", at(kRowLeft + 8 * kStep, 300, kKey), true});
    c.push_back(button(kIdOk, "OK", at(348, 316, 72), true));
    c.push_back(button(CSignSlg::kConfirmButton, "确定", at(348, 316, 72)));
    c.push_back(button(kIdCancel, "取消", at(424, 316, 72)));
    c.push_back(button(CSignSlg::kApplyButton, "应用", at(500, 316, 72)));
    return t;
}

struct Hint {
    int id;
    const char* text;
};

constexpr Hint kHints[] = {
    {CSignSlg::kHotkeyButton, "设置全局 录像/停止 快捷键"},
    {CSignSlg::kDitherButton, "使用色彩抖动的动图看上去颜色更丰富，更适合录制来自视频的内容，"
                              "但是生成速度比较慢并且文件体积会稍大"},
    {CSignSlg::kSizeFirst, "1M的动图在PC、手机、平板电脑上兼容性最好，下载快、流量小"},
    {CSignSlg::kSizeFirst + 1, "百度贴吧、新浪微博适合使用不超过2M的动图文件"},
    {CSignSlg::kSizeFirst + 2, "QQ表情最大支持3M动图文件"},
    {CSignSlg::kQqButton, "生成动动图能直接在QQ聊天栏发送.QQ聊天表情最大支持3M的动图"},
};

std::string hintOf(int id) {
    for (const Hint& hint : kHints) {
        if (hint.id == id) {
            return hint.text;
        }
    }
    return {};
}

} // namespace

CSignSlg::CSignSlg(SettingsDialogHost& host)
    : Dialog(signTemplate()), m_host(host), m_hotkeyInForce(host.liveSettings().hotkey),
      m_newHotkey(m_hotkeyInForce) {
    setEraseColour(kDarkBackground);
    setDragByClient(true);
}

CSignSlg::~CSignSlg() {
    m_host.onDesktopShortcutChanged = nullptr;
}

void CSignSlg::showHotkeyInForce(const HotkeySpec& hotkey) {
    const std::string granted = m_host.desktopShortcutText();
    if (granted.empty())
        m_hotkeyButton->showHotkey(hotkey);
    else
        m_hotkeyButton->setOverlayText(granted); // the desktop decides the key there
}

CSelectButton* CSignSlg::button(int id) const {
    for (const auto& button : m_buttons) {
        if (button->controlId == id) {
            return button.get();
        }
    }
    return nullptr;
}

void CSignSlg::onInitDialog() {
    const RecorderSettings& live = m_host.liveSettings();
    m_fps = live.fps;
    m_time = live.time;
    m_fileMega = live.fileMega;
    m_dither = live.dither;

    // Every row's buttons and labels are owner-drawn over the template's controls.
    const QImage sheet = loadPngResource(CSelectButton::kSpritePng);
    for (const ControlTemplate& row : dialogTemplate().controls) {
        if (row.hidden) {
            continue;
        }
        if (row.kind == ControlKind::Button) {
            std::unique_ptr<CSelectButton> button;
            if (row.id == kHotkeyButton) {
                auto hotkeyButton = std::make_unique<CShortcutSettingWnd>();
                m_hotkeyButton = hotkeyButton.get();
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
            overlay->bar.textStyle.alignment = row.id == 1082 ? 3 : 5; // row names sit by the row
            m_labels.push_back(std::move(overlay));
        }
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control(kSignEdit))) {
        edit->setStyleSheet("QLineEdit { background: rgb(78, 78, 78); color: white;"
                            " border: 1px solid rgb(96, 96, 96); padding: 0 4px; }");
        edit->setText(QString::fromStdString(live.sign));
    }

    select(kFpsFirst + m_fps - 1, true);
    select(lengthId(m_time), true);
    select(kSizeFirst + m_fileMega - 1, true);
    select(kQqButton, true);
    select(kDitherButton, m_dither);
    showHotkeyInForce(m_hotkeyInForce);
    m_host.onDesktopShortcutChanged = [this] {
        if (!m_hotkeyChanged) // a picked, unapplied hotkey stays on the button
            showHotkeyInForce(m_hotkeyInForce);
    };
    select(kApplyButton, false);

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

void CSignSlg::select(int id, bool on) {
    if (CSelectButton* found = button(id)) {
        found->setSelected(on);
    }
}

void CSignSlg::markDirty() {
    m_dirty = true;
    select(kApplyButton, true);
}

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
    const auto length = std::find(kLengthIds.begin(), kLengthIds.end(), id);
    if (id >= kFpsFirst && id < kFpsFirst + 12) {
        choose(m_fps, id - kFpsFirst + 1, kFpsFirst + m_fps - 1, id);
    } else if (id >= kSizeFirst && id < kSizeFirst + 3) {
        choose(m_fileMega, id - kSizeFirst + 1, kSizeFirst + m_fileMega - 1, id);
    } else if (length != kLengthIds.end()) {
        choose(m_time, kLengths[static_cast<size_t>(length - kLengthIds.begin())], lengthId(m_time),
               id);
    } else if (id == kDitherButton) {
        m_dither = !m_dither;
        select(kDitherButton, m_dither);
        markDirty();
    } else if (id == kHotkeyButton) {
        pickHotkey();
    } else if (id == kApplyButton) {
        apply();
    } else if (id == kConfirmButton || id == kIdOk) {
        // Enter confirms too: the template's own OK button is never shown.
        apply();
        endDialog(kIdOk);
    } else if (id == kIdCancel) {
        cancel();
    }
}

void CSignSlg::onEditChange(int id) {
    if (id == kSignEdit) {
        markDirty();
    }
}

void CSignSlg::pickHotkey() {
    hide();
    CKeyboardDlg picker(m_newHotkey, m_host);
    picker.doModal();
    if (picker.accepted) {
        m_hotkeyChanged = true;
        m_newHotkey = picker.hotkey;
        m_newHotkey.registered = 1;
        m_newHotkey.failed = 0;
        m_hotkeyButton->showHotkey(m_newHotkey);
        markDirty();
    }
    show();
}

void CSignSlg::apply() {
    RecorderSettings& live = m_host.liveSettings();
    live.fps = m_fps;
    live.fileMega = m_fileMega;
    live.dither = m_dither;
    live.sign = controlText(kSignEdit);
    if (m_time != live.time) {
        live.time = m_time;
        m_host.setRecorderIdleLabel(IdleLabelText(m_time));
    }
    if (m_hotkeyChanged) {
        m_host.registerHotkey(m_newHotkey.ctrl, m_newHotkey.alt, m_newHotkey.shift,
                              m_newHotkey.key);
        m_hotkeyChanged = false;
        m_hotkeyInForce = live.hotkey;
        m_newHotkey = live.hotkey;
        m_host.hotkeyApplied();
        showHotkeyInForce(live.hotkey); // taken since it was picked: say so
        m_host.setStartButtonLabel(StartButtonLabelText(live.hotkey));
    }
    m_host.saveSettings();
    m_dirty = false;
    select(kApplyButton, false);
}

void CSignSlg::cancel() {
    if (m_hotkeyChanged) {
        m_host.registerHotkey(m_hotkeyInForce.ctrl, m_hotkeyInForce.alt, m_hotkeyInForce.shift,
                              m_hotkeyInForce.key);
        m_hotkeyChanged = false;
    }
    endDialog(kIdCancel);
}

} // namespace vp
