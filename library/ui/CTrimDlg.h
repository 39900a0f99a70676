// The trim window of one work: its frames as a strip of small pictures with their times, a preview
// that plays the kept range at the work's speed, handles for the start and the end, and frames
// marked to be dropped; "保存" and "另存为新作品" hand the choice to the library. Frames are
// decoded in the background, the first ones first, so the window opens at once. Top-level,
// owned by the recorder panel, deleted when closed; user-interface thread only.
#pragma once

#include "library/TrimHost.h"
#include "platform/Dialog.h"

#include <string>

namespace vp {

class CTrimDlg : public Dialog {
public:
    static constexpr int kTemplateId = 210;

    // A window for the work `workName` (its GIF and, while it exists, its clip, found by name);
    // `owner` is the window it stays above (the recorder panel).
    CTrimDlg(TrimHost& host, std::string workName, QWidget* owner);
    ~CTrimDlg() override;

    const std::string& workName() const { return m_workName; }
    // Creates the window when needed, shows it near its owner and raises it.
    void Open();

private:
    TrimHost& m_host;
    std::string m_workName;
};

} // namespace vp
