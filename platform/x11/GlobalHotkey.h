// System-wide hotkeys on X11: a key with ctrl, shift and alt grabbed on the root window for every
// state of Caps Lock and Num Lock, on a connection of its own whose descriptor the window layer
// watches. Owned by the window layer; user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vp {

// The X keysym of a key code of KeyNameTable: F-keys, digits and letters as themselves, the
// punctuation codes as the US-layout key that types that character ("+" is the "=+" key).
// 0 for a code outside the table.
uint32_t KeysymOfKeyCode(int32_t code);

class GlobalHotkey {
public:
    GlobalHotkey();
    ~GlobalHotkey();
    GlobalHotkey(const GlobalHotkey&) = delete;
    GlobalHotkey& operator=(const GlobalHotkey&) = delete;

    bool open(const std::string& display = {}, std::string* error = nullptr);

    // Grabs the key (a KeyNameTable code) with the modifiers under `id`, replacing an earlier key
    // of that id. False, holding nothing, when another client holds any lock variant of the
    // combination or the key is not on the keyboard.
    bool registerKey(int id, bool ctrl, bool shift, bool alt, int32_t keyCode);
    void unregisterKey(int id);

    // The connection's descriptor: readable when events wait.
    int fileDescriptor() const;
    // Reads every waiting event and returns the ids pressed since the last call. A key held down
    // counts once: the auto-repeat's press that follows a release at the same instant is dropped.
    std::vector<int> takePresses();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace vp
