/*
 * Routes global key presses to windows by id. The first call opens one shared connection and ties
 * its socket to a notifier; when the socket turns readable, deliver() takes the pending presses
 * and calls onHotkey on the window stored under each id. Ids are shared by the whole process, so
 * two windows cannot hold the same one.
 */
#include "platform/WindowHotkeys.h"

#include "platform/Window.h"
#include "platform/x11/GlobalHotkey.h"

#include <QPointer>
#include <QSocketNotifier>

#include <map>
#include <memory>

namespace vp {

namespace {

struct Hotkeys {
    GlobalHotkey keys;
    bool opened = false;
    std::unique_ptr<QSocketNotifier> notifier;
    std::map<int, QPointer<Window>> windows;

    // Each id is looked up afresh, since a handler may add or remove hotkeys during the loop. A
    // destroyed window reads as null through its QPointer and is skipped.
    void deliver() {
        for (int id : keys.takePresses()) {
            auto found = windows.find(id);
            if (found != windows.end() && found->second)
                found->second->onHotkey(id);
        }
    }
};

Hotkeys* hotkeys() {
    static Hotkeys* instance = [] {
        auto* made = new Hotkeys; // lives as long as the process, like the grabs it holds
        made->opened = made->keys.open();
        if (made->opened) {
            made->notifier = std::make_unique<QSocketNotifier>(made->keys.fileDescriptor(),
                                                               QSocketNotifier::Read);
            QObject::connect(made->notifier.get(), &QSocketNotifier::activated,
                             [made] { made->deliver(); });
        }
        return made;
    }();
    return instance;
}

} // namespace

bool RegisterWindowHotkey(Window* window, int id, bool ctrl, bool shift, bool alt,
                          int32_t keyCode) {
    Hotkeys* all = hotkeys();
    if (!all->opened)
        return false;
    // Dropped first, so a failed registration leaves no window under the id.
    all->windows.erase(id);
    const bool registered = all->keys.registerKey(id, ctrl, shift, alt, keyCode);
    if (registered)
        all->windows[id] = window;
    // Checking the grabs may have read events off the socket; they would wait for the next one.
    all->deliver();
    return registered;
}

void UnregisterWindowHotkey(Window* window, int id) {
    Hotkeys* all = hotkeys();
    auto found = all->windows.find(id);
    // An id since taken over by another window stays registered.
    if (found == all->windows.end() || found->second != window)
        return;
    all->keys.unregisterKey(id);
    all->windows.erase(found);
}

} // namespace vp
