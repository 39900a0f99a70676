/*
 * Lays out an on-screen keyboard and lets the user compose a hotkey on it by clicking. One table,
 * built in buildRows, gives both the dialog template and keys(), and a button's index in it ties
 * together the overlays, the clicks and the colours. A click goes from onCommand to click, which
 * changes `hotkey`, tries to register it through the host, then updates the status line and the
 * colours. Leaving the dialog registers the opening hotkey again, so the caller has to put an
 * accepted one in force itself.
 */
#include "app/ui/CKeyboardDlg.h"

#include "app/ui/SettingsDialogHost.h"
#include "platform/Desktop.h"
#include "platform/Messages.h"
#include "platform/qt/Translations.h"
#include "settings/SettingsTexts.h"

namespace vp {

namespace {

// Where a button sits: its row and its left edge and width in quarters of a key.
struct Place {
    int row, quarter, quarters;
};

// Pixels, except that kQuarter is the width of a quarter key. A normal key of 4 quarters is 4 * 10
// - 4 = 36 wide, as high as it is. The rows are 60 quarters long and end at 12 + 600 - 4 = 608,
// which leaves the same margin of 12 on the right.
constexpr int kMargin = 12, kQuarter = 10, kGap = 4, kKeyHeight = 36;
constexpr int kRowTop[] = {12, 60, 100, 140, 180, 220};
constexpr int kBottomTop = 268, kBottomHeight = 32, kWidth = 620, kHeight = 312;

struct Row {
    CKeyboardDlg::Key key;
    Place place;
};

// The order of the add calls fixes each button's index, and kShiftIndex, kCtrlIndex, kAltIndex,
// kConfirmIndex and kCancelIndex rely on it. Adding or moving a key means changing those constants
// and kButtonCount too, as `rows[i++]` does no bounds check.
std::array<Row, CKeyboardDlg::kButtonCount> buildRows() {
    std::array<Row, CKeyboardDlg::kButtonCount> rows{};
    size_t i = 0;
    auto add = [&](int id, const char* text, const char* keyName, Place place) {
        rows[i++] = {{id, text, keyName ? KeyCodeOf(keyName) : 0}, place};
    };
    // The function row: a blank where Esc would be, then F1 … F12 in groups of four.
    add(1006, "", nullptr, {0, 0, 4});
    for (int f = 0; f < 12; ++f) {
        static const char* names[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                      "F7", "F8", "F9", "F10", "F11", "F12"};
        // (f / 4) * 2 adds half a key before each new group: F4 starts at quarter 20 and F5 at 26
        // instead of 24.
        add(1007 + f, names[f], names[f], {0, 8 + f * 4 + (f / 4) * 2, 4});
    }
    // The digit row.
    add(1019, "`", "`", {1, 0, 4});
    static const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "-", "+"};
    for (int d = 0; d < 12; ++d) {
        add(1020 + d, digits[d], digits[d], {1, 4 + d * 4, 4});
    }
    add(1032, "", nullptr, {1, 52, 8});
    // The three letter rows with their punctuation.
    add(1033, "", nullptr, {2, 0, 6});
    static const char* top[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[", "]"};
    for (int k = 0; k < 12; ++k) {
        add(k < 10 ? 1034 + k : 1044 + (k - 10), top[k], top[k], {2, 6 + k * 4, 4});
    }
    // The caption and the name looked up may differ: this cap shows "|" but its code is that of
    // "\". The ";" key below does the same with ":".
    add(1059, "|", "\\", {2, 54, 6});
    add(1047, "", nullptr, {3, 0, 7});
    static const char* home[] = {"A", "S", "D", "F", "G", "H", "J", "K", "L"};
    for (int k = 0; k < 9; ++k) {
        add(1048 + k, home[k], home[k], {3, 7 + k * 4, 4});
    }
    add(1057, ";", ":", {3, 43, 4});
    add(1058, "'", "'", {3, 47, 4});
    add(1046, "", nullptr, {3, 51, 9});
    // The modifiers carry code 0, since click and showSelection know them by index. The id 1060 is
    // passed over because the status label has it.
    add(1061, "Shift", nullptr, {4, 0, 9});
    static const char* bottom[] = {"Z", "X", "C", "V", "B", "N", "M", ",", ".", "/"};
    for (int k = 0; k < 10; ++k) {
        add(1062 + k, bottom[k], bottom[k], {4, 9 + k * 4, 4});
    }
    add(1072, "", nullptr, {4, 49, 11});
    add(1074, "Ctrl", nullptr, {5, 0, 6});
    add(1076, "Alt", nullptr, {5, 6, 6});
    add(1077, "", nullptr, {5, 12, 30});
    add(1078, "", nullptr, {5, 42, 8});
    add(1080, "", nullptr, {5, 50, 10});
    // Row 6 has no entry in kRowTop; keyboardTemplate must recognise these two by id before it
    // looks up a row.
    add(kIdOk, VP_TRANSLATE_NOOP("Settings", "确定"), nullptr, {6, 0, 0});
    add(kIdCancel, VP_TRANSLATE_NOOP("Settings", "取消"), nullptr, {6, 0, 0});
    return rows;
}

const std::array<Row, CKeyboardDlg::kButtonCount>& rows() {
    static const std::array<Row, CKeyboardDlg::kButtonCount> table = buildRows();
    return table;
}

DialogTemplate keyboardTemplate() {
    DialogTemplate t{
        CKeyboardDlg::kTemplateId, kWidth, kHeight, translatedText("Settings", "设置快捷键"), {}};
    for (const Row& row : rows()) {
        Rect rect;
        if (row.key.controlId == kIdOk) {
            // From the right margin inwards: OK spans 440 to 520 and Cancel 528 to 608, 8 pixels
            // apart.
            rect = Rect::fromSize(kWidth - kMargin - 168, kBottomTop, 80, kBottomHeight);
        } else if (row.key.controlId == kIdCancel) {
            rect = Rect::fromSize(kWidth - kMargin - 80, kBottomTop, 80, kBottomHeight);
        } else {
            rect = Rect::fromSize(kMargin + row.place.quarter * kQuarter, kRowTop[row.place.row],
                                  row.place.quarters * kQuarter - kGap, kKeyHeight);
        }
        // The key caps are key names; only the two buttons below them have words to translate.
        t.controls.push_back({row.key.controlId, ControlKind::Button,
                              translatedText("Settings", row.key.text), rect});
    }
    // The status label fills what the two buttons leave: it starts at 12, is 620 - 24 - 180 = 416
    // wide and ends at 428, 12 pixels short of OK.
    t.controls.push_back(
        {CKeyboardDlg::kStatusLabel, ControlKind::Label, "",
         Rect::fromSize(kMargin, kBottomTop, kWidth - 2 * kMargin - 180, kBottomHeight)});
    return t;
}

} // namespace

// The same table without the places, in the same order, so an index means the same button in both.
const std::array<CKeyboardDlg::Key, CKeyboardDlg::kButtonCount>& CKeyboardDlg::keys() {
    static const std::array<Key, kButtonCount> table = [] {
        std::array<Key, kButtonCount> keys{};
        for (size_t i = 0; i < keys.size(); ++i) {
            keys[i] = rows()[i].key;
        }
        return keys;
    }();
    return table;
}

// Both copies start from the current hotkey: clicks change `hotkey`, while m_opening stays as it
// was for the way back. The host is held by reference and must outlive the dialog.
CKeyboardDlg::CKeyboardDlg(const HotkeySpec& current, SettingsDialogHost& host)
    : Dialog(keyboardTemplate()), hotkey(current), m_host(host), m_opening(current) {
    setEraseColour(kDarkBackground);
    setDragByClient(true);
}

CKeyboardDlg::~CKeyboardDlg() = default;

void CKeyboardDlg::onInitDialog() {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        auto button = std::make_unique<CNanoWnd>();
        const Key& key = keys()[i];
        button->attachAsButton(*this, key.controlId, "");
        const bool isKey = static_cast<int>(i) < kConfirmIndex;
        // A blank cap has no key behind it and is disabled; Shift, Ctrl and Alt have a caption and
        // stay enabled although their code is 0.
        button->bar.enabled = key.text[0] != '\0';
        button->bar.textStyle.size = isKey ? 13 : 12;
        m_buttons[i] = std::move(button);
    }
    m_status = std::make_unique<CNanoWnd>();
    m_status->attachAsLabel(*this, kStatusLabel, "");
    m_status->bar.fillColour = kDarkBackground;
    m_status->bar.textStyle.alignment = 3;

    // A hotkey that had already failed to register is reported at once, before any click.
    if (!m_opening.registered && m_opening.failed) {
        showStatus(translatedText(HotkeyTakenText(m_opening)));
    } else {
        m_status->hideOverlay();
    }
    showSelection();

    setFixedSize(size());
    const Rect desktop = desktopRect();
    move(desktop.left + (desktop.width() - width()) / 2,
         desktop.top + (desktop.height() - height()) / 2);
}

void CKeyboardDlg::showStatus(const std::string& textUtf8) {
    m_status->setOverlayText(textUtf8);
    m_status->show();
    m_status->shown = true;
}

void CKeyboardDlg::showSelection() {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const int index = static_cast<int>(i);
        bool selected = false;
        uint32_t face = kKeyColour;
        if (index == kShiftIndex) {
            selected = hotkey.shift;
        } else if (index == kCtrlIndex) {
            selected = hotkey.ctrl;
        } else if (index == kAltIndex) {
            selected = hotkey.alt;
        } else if (index == kConfirmIndex) {
            selected = accepted; // highlighted while the composition is usable
            face = 0x4E4E4E;
        } else if (index == kCancelIndex) {
            face = 0x4E4E4E;
        } else {
            // Without the test for 0, a composition with no key would light up all the blank caps,
            // whose code is 0 as well.
            selected = keys()[i].code != 0 && keys()[i].code == hotkey.key;
        }
        CStaticBar& bar = m_buttons[i]->bar;
        bar.fillColour = bar.hoverFillColour = selected ? kSelectedColour : face;
        // The pointer draws the rim and the label in green, which would vanish on a selected
        // (green) face: white there.
        bar.hoverColour = selected ? 0xFFFFFFu : kSelectedColour;
        bar.update();
    }
}

// The closing buttons are in the table too and arrive here like the keys; an id outside it is
// ignored.
void CKeyboardDlg::onCommand(int id) {
    for (size_t i = 0; i < keys().size(); ++i) {
        if (keys()[i].controlId == id) {
            click(static_cast<int>(i));
            return;
        }
    }
}

void CKeyboardDlg::click(int index) {
    if (index == kConfirmIndex || index == kCancelIndex) {
        finish(index == kConfirmIndex);
        return;
    }
    if (index == kShiftIndex) {
        hotkey.shift = !hotkey.shift;
    } else if (index == kCtrlIndex) {
        hotkey.ctrl = !hotkey.ctrl;
    } else if (index == kAltIndex) {
        hotkey.alt = !hotkey.alt;
    } else {
        const int32_t code = keys()[static_cast<size_t>(index)].code;
        // One key at a time: another key replaces the chosen one, and clicking the chosen one
        // again clears it. With A chosen, B gives B, and a second B gives 0.
        hotkey.key = code != 0 && code == hotkey.key ? 0 : code;
    }

    // Only a key can be grabbed: modifiers alone are never usable. A key that types is not even
    // tried without Ctrl or Alt, or every such character typed anywhere would start a recording.
    const bool typesAlone = NeedsCtrlOrAlt(hotkey);
    // Cleared on each click, so that an earlier success cannot vouch for a composition that is not
    // tried now.
    accepted = false;
    if (hotkey.key != 0 && !typesAlone) {
        accepted = m_host.registerHotkey(hotkey.ctrl, hotkey.alt, hotkey.shift, hotkey.key);
    }
    if (accepted) {
        showStatus(translatedText(ShownText{
            "Settings", VP_TRANSLATE_NOOP("Settings", "%1  可用"), {HotkeyText(hotkey)}}));
    } else if (typesAlone) {
        showStatus(translatedText(HotkeyNeedsCtrlOrAltText(hotkey)));
    } else if (const std::string ownUse =
                   m_host.ownUseOf(hotkey.ctrl, hotkey.alt, hotkey.shift, hotkey.key);
               !ownUse.empty()) {
        showStatus(translatedText(HotkeyOwnText(hotkey, ownUse)));
    } else if (hotkey.isSet()) {
        showStatus(translatedText(HotkeyTakenText(hotkey)));
    } else {
        showStatus(translatedText("Settings", "快捷键不能为空"));
    }
    // Comes last because the OK button's colour shows the `accepted` just worked out.
    showSelection();
}

int CKeyboardDlg::doModal() {
    m_finished = false;
    const int result = Dialog::doModal();
    // Neither button was pressed, so finish has not run and the opening hotkey is put back here.
    // `hotkey` still holds the last composition; `accepted` tells the caller not to use it.
    if (!m_finished) {
        m_host.registerHotkey(m_opening.ctrl, m_opening.alt, m_opening.shift, m_opening.key);
        accepted = false;
    }
    return result;
}

// Marks the run as finished before it ends, so doModal does not restore a second time. OK leaves
// `accepted` as the last click set it: OK without any click returns kIdOk with `accepted` false,
// so the caller must read the flag and not just the result.
void CKeyboardDlg::finish(bool confirmed) {
    m_finished = true;
    m_host.registerHotkey(m_opening.ctrl, m_opening.alt, m_opening.shift, m_opening.key);
    if (!confirmed) {
        accepted = false;
    }
    endDialog(confirmed ? kIdOk : kIdCancel);
}

} // namespace vp
