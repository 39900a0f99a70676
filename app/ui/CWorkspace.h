// The main frame's view. It stays hidden with the frame; its first initialisation sets up the
// recorder windows, which brings up the recorder panel. User-interface thread only.
#pragma once

#include "platform/Window.h"

#include <functional>

namespace vp {

class CWorkspace : public Window {
public:
    explicit CWorkspace(QWidget* frame, std::function<void()> setUpRecorder);

    // Runs the recorder set-up on the first call only.
    void OnInitialUpdate();

private:
    std::function<void()> m_setUpRecorder;
    bool m_initialised = false;
};

} // namespace vp
