// The export window of one work: a small dark window choosing the format (MP4, WebM, WebP or
// APNG) and the size target in megabytes (a row of common limits, or a number typed), with 导出
// and 取消. It only chooses: the tile that opened it asks where to save and runs the export.
// Top-level, owned by the tile (deleted by it once it has chosen or closed); user-interface thread
// only.
#pragma once

#include "library/ExportChoice.h"
#include "platform/Dialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vp {

class CNanoWnd;
class CSelectButton;

class CExportDlg : public Dialog {
public:
    static constexpr int kTemplateId = 211;
    static constexpr int kClientWidth = 560, kClientHeight = 200;
    static constexpr int kFormatFirst = 1302; // one button per kExportFormatButtons entry
    static constexpr int kSizeFirst = 1312;   // one button per kExportMegabyteButtons entry
    static constexpr int kSizeEdit = 1320;
    static constexpr int kHintLabel = 1322;
    static constexpr int kExportButton = 1330;
    // The 导出 button, in client coordinates.
    static constexpr int kExportLeft = 384, kExportTop = 152, kButtonWidth = 76, kButtonHeight = 30;

    // A window for the work `workName`, starting from `initial` (the work's size target); `owner`
    // is the window it stays above.
    CExportDlg(std::string workName, ExportChoice initial, QWidget* owner);
    ~CExportDlg() override;

    // Called once with the choice when 导出 is pressed with a valid size; the window is hidden.
    std::function<void(const ExportChoice& choice)> onChosen;
    // Called once when the window is closed without a choice.
    std::function<void()> onClosed;

    // Creates the window when needed, shows it near its owner and raises it.
    void Open();

    const ExportChoice& choice() const { return m_choice; }
    // The line under the rows: what the chosen format is good for, or why the size is refused.
    std::string hintText() const;
    CSelectButton* button(int id) const;

    void onCommand(int id) override;

protected:
    void onInitDialog() override;
    void onEditChange(int id) override;

private:
    void chooseFormat(ExportFormat format);
    void chooseMegabytes(int32_t megabytes);
    void showSelection();
    void confirm();

    std::string m_workName;
    ExportChoice m_choice;
    bool m_sizeValid = true;
    bool m_finished = false;
    std::vector<std::unique_ptr<CSelectButton>> m_buttons;
    std::vector<std::unique_ptr<CNanoWnd>> m_labels;
    CNanoWnd* m_hint = nullptr;
};

} // namespace vp
