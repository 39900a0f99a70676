/*
 * Keeps the set-up callback from construction until the first OnInitialUpdate.
 */
#include "app/ui/CWorkspace.h"

namespace vp {

CWorkspace::CWorkspace(QWidget* frame, std::function<void()> setUpRecorder)
    : Window(frame), m_setUpRecorder(std::move(setUpRecorder)) {}

void CWorkspace::OnInitialUpdate() {
    if (m_initialised)
        return;
    // Set before the callback runs, so a nested call returns at once.
    m_initialised = true;
    if (m_setUpRecorder)
        m_setUpRecorder();
}

} // namespace vp
