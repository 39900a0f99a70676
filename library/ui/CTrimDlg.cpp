#include "library/ui/CTrimDlg.h"

namespace vp {

namespace {

DialogTemplate trimTemplate() {
    return {CTrimDlg::kTemplateId, 900, 560, "剪辑", {}};
}

} // namespace

CTrimDlg::CTrimDlg(TrimHost& host, std::string workName, QWidget* owner)
    : Dialog(trimTemplate(), owner), m_host(host), m_workName(std::move(workName)) {
    setAttribute(Qt::WA_DeleteOnClose);
}

CTrimDlg::~CTrimDlg() = default;

void CTrimDlg::Open() {
    if (!isCreated())
        create();
    show();
    raise();
    activateWindow();
}

} // namespace vp
