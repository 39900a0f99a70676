/*
 * Lays out the export window as a control template, then covers its buttons and labels with the
 * program's own drawn controls. Clicks arrive in onCommand and typing in onEditChange; both change
 * m_choice and m_sizeValid, and showSelection redraws the controls from these two. The window ends
 * through confirm or the cancel command, and m_finished lets only one of them report, once.
 */
#include "library/ui/CExportDlg.h"

#include "library/ui/BesideOwner.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "toolkit/ui/CNanoWnd.h"
#include "toolkit/ui/CSelectButton.h"

#include <QCoreApplication>
#include <QLineEdit>

namespace vp {

namespace {

// Steps are button width plus a gap of 8: format buttons start at 96, 180, 264 and so on.
constexpr int kLabelLeft = 16, kLabelWidth = 72, kRowLeft = 96, kHigh = 26;
constexpr int kFormatTop = 20, kSizeTop = 62, kHintTop = 104;
constexpr int kFormatStep = 84, kFormatWidth = 76, kSizeStep = 64, kSizeWidth = 56;
// These ids share one range with those in the class: 1302 to 1310 leaves room for nine format
// buttons before kSizeLabel, and 1312 to 1319 for eight sizes before kSizeEdit. A longer table
// would run into an id already taken.
constexpr int kFormatLabel = 1301, kSizeLabel = 1311, kUnitLabel = 1321;

Rect at(int left, int top, int width, int height = kHigh) {
    return Rect::fromSize(left, top, width, height);
}

// Built anew for each window, so its texts come from the translation in force at that moment.
DialogTemplate exportTemplate() {
    using C = CExportDlg;
    DialogTemplate t{C::kTemplateId,
                     C::kClientWidth,
                     C::kClientHeight,
                     QCoreApplication::translate("Library", "导出为").toStdString(),
                     {}};
    auto& c = t.controls;
    c.push_back({kFormatLabel, ControlKind::Label,
                 QCoreApplication::translate("Library", "格式").toStdString(),
                 at(kLabelLeft, kFormatTop, 72)});
    for (size_t i = 0; i < kExportFormatButtons.size(); ++i)
        c.push_back({C::kFormatFirst + int(i), ControlKind::Button, kExportFormatButtons[i].label,
                     at(kRowLeft + int(i) * kFormatStep, kFormatTop, kFormatWidth)});
    c.push_back({kSizeLabel, ControlKind::Label,
                 QCoreApplication::translate("Library", "文件大小").toStdString(),
                 at(kLabelLeft, kSizeTop, kLabelWidth)});
    for (size_t i = 0; i < kExportMegabyteButtons.size(); ++i)
        c.push_back({C::kSizeFirst + int(i), ControlKind::Button,
                     std::to_string(kExportMegabyteButtons[i]) + "M",
                     at(kRowLeft + int(i) * kSizeStep, kSizeTop, kSizeWidth)});
    // The edit takes the place after the last size button, so it moves right by 64 for each entry
    // added to the table; four entries would put it at 96 + 4 * 64 = 352.
    const int editLeft = kRowLeft + int(kExportMegabyteButtons.size()) * kSizeStep;
    c.push_back({C::kSizeEdit, ControlKind::Edit, "", at(editLeft, kSizeTop, kSizeWidth)});
    c.push_back({kUnitLabel, ControlKind::Label,
                 QCoreApplication::translate("Library", "MB（1～100）").toStdString(),
                 at(editLeft + kSizeWidth + 6, kSizeTop, 100)});
    // Ends at 104 + 36 = 140, above the button row at 152.
    c.push_back({C::kHintLabel, ControlKind::Label, "",
                 at(kLabelLeft, kHintTop, C::kClientWidth - 2 * kLabelLeft, 36)});
    c.push_back({C::kExportButton, ControlKind::Button,
                 QCoreApplication::translate("Library", "导出").toStdString(),
                 at(C::kExportLeft, C::kExportTop, C::kButtonWidth, C::kButtonHeight)});
    // Starts at 384 + 76 + 8 = 468 and ends at 544, which leaves the same margin of 16 on the
    // right as the labels have on the left.
    c.push_back({kIdCancel, ControlKind::Button,
                 QCoreApplication::translate("Library", "取消").toStdString(),
                 at(C::kExportLeft + C::kButtonWidth + 8, C::kExportTop, C::kButtonWidth,
                    C::kButtonHeight)});
    return t;
}

std::string formatHint(ExportFormat format) {
    switch (format) {
    case ExportFormat::Mp4:
        return QCoreApplication::translate(
                   "Library",
                   "H.264 视频：聊天软件、网页和 GitHub 都能直接播放，同样大小下画面最大")
            .toStdString();
    case ExportFormat::WebM:
        return QCoreApplication::translate(
                   "Library", "VP9 视频：浏览器直接播放，同样大小下画质比 MP4 更好，生成稍慢")
            .toStdString();
    case ExportFormat::WebP:
        return QCoreApplication::translate("Library",
                                           "WebP 动图：全彩色，浏览器都能显示，比 GIF 清晰")
            .toStdString();
    case ExportFormat::Apng:
        return QCoreApplication::translate(
                   "Library", "APNG 动图：无损全彩色，浏览器都能显示，文件较大，画面会缩小")
            .toStdString();
    // A format without a line of its own gets an empty hint.
    default:
        return {};
    }
}

} // namespace

CExportDlg::CExportDlg(std::string workName, ExportChoice initial, QWidget* owner)
    : Dialog(exportTemplate(), owner), m_workName(std::move(workName)), m_choice(initial) {
    setEraseColour(kDarkBackground);
    setDragByClient(true);
    setOwner(owner);
}

CExportDlg::~CExportDlg() = default;

// Finds nothing until onInitDialog has filled m_buttons, so callers check for null.
CSelectButton* CExportDlg::button(int id) const {
    for (const auto& button : m_buttons)
        if (button->controlId == id)
            return button.get();
    return nullptr;
}

std::string CExportDlg::hintText() const {
    return m_hint != nullptr ? m_hint->bar.text() : std::string();
}

void CExportDlg::Open() {
    if (!isCreated())
        create();
    show();
    raise();
    activateWindow();
}

// Replaces the template's plain title with one naming the work, fills m_buttons, m_labels and
// m_hint, and only then calls showSelection, which needs them.
void CExportDlg::onInitDialog() {
    setText(QCoreApplication::translate("Library", "导出为").toStdString() + " - " + m_workName);
    setFixedSize(kClientWidth, kClientHeight);
    const QImage sheet = loadPngResource(CSelectButton::kSpritePng);
    // The edit matches neither branch; it stays a QLineEdit and is styled after the loop.
    for (const ControlTemplate& row : dialogTemplate().controls) {
        if (row.kind == ControlKind::Button) {
            auto button = std::make_unique<CSelectButton>();
            button->attach(*this, row.id, sheet);
            // A click on a button must not take the keyboard focus from the size edit.
            button->setFocusPolicy(Qt::NoFocus);
            m_buttons.push_back(std::move(button));
        } else if (row.kind == ControlKind::Label) {
            auto label = std::make_unique<CNanoWnd>();
            label->attachAsLabel(*this, row.id, "");
            label->bar.fillColour = kDarkBackground;
            // Row names sit by their row; the unit and the hint read from the left.
            label->bar.textStyle.alignment = row.id == kFormatLabel || row.id == kSizeLabel ? 5 : 3;
            if (row.id == kHintLabel) {
                label->bar.textColour = 0x909090;
                // A plain pointer to a label that m_labels owns; moving the unique_ptr there does
                // not move the label.
                m_hint = label.get();
            }
            m_labels.push_back(std::move(label));
        }
    }
    if (auto* edit = qobject_cast<QLineEdit*>(control(kSizeEdit))) {
        edit->setStyleSheet("QLineEdit { background: rgb(78, 78, 78); color: white;"
                            " border: 1px solid rgb(96, 96, 96); padding: 0 4px; }");
        edit->setMaxLength(4);
    }
    // The initial size is shown without being parsed: m_sizeValid starts out true.
    setControlText(kSizeEdit, std::to_string(m_choice.megabytes));
    showSelection();

    // The place is chosen at creation only, so a later Open of the same window leaves it where the
    // user dragged it.
    MoveBesideOwner(*this, owner(), kClientWidth, kClientHeight);
}

// Safe to repeat, since it sets every button from the state rather than switching the changed one.
void CExportDlg::showSelection() {
    for (size_t i = 0; i < kExportFormatButtons.size(); ++i)
        if (CSelectButton* b = button(kFormatFirst + int(i)))
            b->setSelected(kExportFormatButtons[i].format == m_choice.format);
    // While the typed text is refused, m_choice still holds the last good size, so m_sizeValid is
    // needed to keep that size's button unlit. A typed number equal to a button's lights that
    // button.
    for (size_t i = 0; i < kExportMegabyteButtons.size(); ++i)
        if (CSelectButton* b = button(kSizeFirst + int(i)))
            b->setSelected(m_sizeValid && kExportMegabyteButtons[i] == m_choice.megabytes);
    // The export button is lit as long as confirm would accept the size.
    if (CSelectButton* b = button(kExportButton))
        b->setSelected(m_sizeValid);
    if (m_hint != nullptr)
        m_hint->setOverlayText(m_sizeValid
                                   ? formatHint(m_choice.format)
                                   : QCoreApplication::translate(
                                         "Library", "文件大小请填写 1 到 100 之间的整数（单位 MB）")
                                         .toStdString());
}

// Leaves the size alone: if it is refused, the hint goes on saying so instead of describing the
// new format.
void CExportDlg::chooseFormat(ExportFormat format) {
    m_choice.format = format;
    showSelection();
}

// Also ends the refusal of a typed size, which has to happen here because the text set below is
// not parsed again.
void CExportDlg::chooseMegabytes(int32_t megabytes) {
    m_choice.megabytes = megabytes;
    m_sizeValid = true;
    setControlText(kSizeEdit, std::to_string(megabytes)); // typed edits only reach onEditChange
    showSelection();
}

void CExportDlg::onEditChange(int id) {
    if (id != kSizeEdit)
        return;
    // A refused text changes only m_sizeValid: after 25, m_choice stays at 25 and confirm is
    // blocked until a valid size comes.
    const std::optional<int32_t> typed = ParseExportMegabytes(controlText(kSizeEdit));
    m_sizeValid = typed.has_value();
    if (typed)
        m_choice.megabytes = *typed;
    showSelection();
}

void CExportDlg::onCommand(int id) {
    // The id's offset is the table index: 1303 - 1302 = 1, the second format.
    if (id >= kFormatFirst && id < kFormatFirst + int(kExportFormatButtons.size())) {
        chooseFormat(kExportFormatButtons[size_t(id - kFormatFirst)].format);
    } else if (id >= kSizeFirst && id < kSizeFirst + int(kExportMegabyteButtons.size())) {
        chooseMegabytes(kExportMegabyteButtons[size_t(id - kSizeFirst)]);
    } else if (id == kExportButton || id == kIdOk) {
        confirm(); // Enter exports too, as the dialog's OK
    } else if (id == kIdCancel) {
        endDialog(kIdCancel);
        // Cancelling after a choice, or a second time, still ends the dialog but calls nothing.
        if (!m_finished) {
            m_finished = true;
            if (onClosed)
                onClosed();
        }
    }
}

void CExportDlg::confirm() {
    if (!m_sizeValid || m_finished)
        return; // the hint says why
    // Set before the callback, so that a command arriving while it runs cannot export twice or
    // report a close. It is never cleared: one window gives one answer.
    m_finished = true;
    endDialog(kIdOk);
    // Kept last because the tile deletes the window once it has chosen. The choice is passed by
    // reference into this window, so a handler that deletes it must copy the choice first.
    if (onChosen)
        onChosen(m_choice);
}

} // namespace vp
