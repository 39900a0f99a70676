/*
 * Turns key combinations pressed anywhere on the display into the ids they were registered under.
 * Opening the connection also finds which modifier bit Num Lock uses, because registering grabs
 * the key once for each lock state and reading events has to ignore those same bits. The table of
 * grabs links the two sides: registering and unregistering change it, and incoming key events are
 * matched against it. Opening comes first; without a connection registering fails and no presses
 * are reported.
 */
#include "platform/x11/GlobalHotkey.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <map>

namespace vp {

// Works by ranges first, then single punctuation codes. Printable keysyms here equal their
// character codes, so only F-keys and letters need arithmetic: 113 gives 0xFFBF (F2), and 'A' (65)
// gives 97, the keysym of 'a'.
uint32_t KeysymOfKeyCode(int32_t code) {
    if (code >= 112 && code <= 123)
        return 0xFFBE + uint32_t(code - 112); // XK_F1 ...
    if (code >= '0' && code <= '9')
        return uint32_t(code);
    if (code >= 'A' && code <= 'Z')
        return uint32_t(code - 'A' + 'a'); // the key's unshifted symbol
    switch (code) {
    case 192:
        return '`';
    case 189:
        return '-';
    case 187:
        return '='; // the key that types "+"
    case 219:
        return '[';
    case 221:
        return ']';
    case 220:
        return '\\';
    case 186:
        return ';';
    case 222:
        return '\'';
    case 188:
        return ',';
    case 190:
        return '.';
    case 191:
        return '/';
    default:
        return 0;
    }
}

namespace {

constexpr uint32_t kNumLockKeysym = 0xFF7F;

// One registered combination and what is needed to recognise its auto-repeat. The modifiers are
// kept without the lock bits, which are added only when grabbing and ungrabbing.
struct Grab {
    xcb_keycode_t keycode = 0;
    uint16_t modifiers = 0;
    bool held = false;
    xcb_timestamp_t releasedAt = 0;
    // Tells "never released" from a release whose time stamp is 0.
    bool released = false;
};

} // namespace

struct GlobalHotkey::State {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    xcb_key_symbols_t* symbols = nullptr;
    uint16_t numLockMask = 0;
    std::map<int, Grab> grabs;

    // A grab matches the modifier state exactly, so with Caps Lock on a plain grab would not fire.
    // With Num Lock on Mod2 (16) the variants are 0, 2, 16 and 18; with no Num Lock modifier found
    // just 0 and 2.
    std::vector<uint16_t> lockVariants() const {
        std::vector<uint16_t> variants{0, XCB_MOD_MASK_LOCK};
        if (numLockMask != 0) {
            variants.push_back(numLockMask);
            variants.push_back(uint16_t(numLockMask | XCB_MOD_MASK_LOCK));
        }
        return variants;
    }
    void ungrab(const Grab& grab) {
        for (uint16_t variant : lockVariants())
            xcb_ungrab_key(connection, grab.keycode, root, uint16_t(grab.modifiers | variant));
        // One round trip: when this returns the server has let the keys go, so no other client
        // can still find the combination held by us.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
};

GlobalHotkey::GlobalHotkey() : m_state(std::make_unique<State>()) {}

GlobalHotkey::~GlobalHotkey() {
    // The symbol table works on the connection, so it is freed before the disconnect.
    if (m_state->symbols != nullptr)
        xcb_key_symbols_free(m_state->symbols);
    if (m_state->connection != nullptr)
        xcb_disconnect(m_state->connection); // the server drops the grabs with the connection
}

bool GlobalHotkey::open(const std::string& display, std::string* error) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    // xcb_connect returns an object even when it fails, and that object still has to be given to
    // xcb_disconnect.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        if (error != nullptr)
            *error = "cannot open the X display";
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    m_state->connection = connection;
    m_state->root = screens.data->root;
    m_state->symbols = xcb_key_symbols_alloc(connection);
    // Num Lock sits on whichever modifier the keyboard map gives it (usually Mod2).
    xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(m_state->symbols, kNumLockKeysym);
    xcb_get_modifier_mapping_reply_t* mapping =
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    // The map is eight rows, one for each modifier, of keycodes_per_modifier entries, with 0 for
    // an unused slot. With four entries to a row, Num Lock at index 16 is in row 4, which gives
    // the mask 1 << 4 = 16 (Mod2). If it is in no row the mask stays 0.
    if (numLock != nullptr && mapping != nullptr) {
        const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping);
        for (int modifier = 0; modifier < 8; ++modifier)
            for (int k = 0; k < mapping->keycodes_per_modifier; ++k)
                if (keys[modifier * mapping->keycodes_per_modifier + k] == numLock[0] &&
                    numLock[0] != 0)
                    m_state->numLockMask = uint16_t(1u << modifier);
    }
    std::free(numLock);
    std::free(mapping);
    return true;
}

bool GlobalHotkey::registerKey(int id, bool ctrl, bool shift, bool alt, int32_t keyCode) {
    // The old key goes first, so it is given up even when the new one turns out to be unknown or
    // taken.
    unregisterKey(id);
    xcb_connection_t* connection = m_state->connection;
    const uint32_t keysym = KeysymOfKeyCode(keyCode);
    if (connection == nullptr || keysym == 0)
        return false;
    xcb_keycode_t* keycodes = xcb_key_symbols_get_keycode(m_state->symbols, keysym);
    // The list ends with 0, so a leading 0 means that no key carries the symbol. When several keys
    // do, the first one is grabbed.
    if (keycodes == nullptr || keycodes[0] == 0) {
        std::free(keycodes);
        return false;
    }
    Grab grab;
    grab.keycode = keycodes[0];
    std::free(keycodes);
    // Alt is taken as Mod1. Ctrl and shift give 4 | 1 = 5, which is then grabbed as 5, 7, 21 and
    // 23 when Num Lock is 16.
    grab.modifiers = uint16_t((ctrl ? XCB_MOD_MASK_CONTROL : 0) | (shift ? XCB_MOD_MASK_SHIFT : 0) |
                              (alt ? XCB_MOD_MASK_1 : 0));
    // Every variant is asked for, then checked: BadAccess on any of them means another client
    // holds the combination, and the variants we did get are given back.
    std::vector<xcb_void_cookie_t> cookies;
    // Asynchronous modes keep keyboard and pointer events flowing while the grab is active; a
    // synchronous one would freeze them until the client released them.
    for (uint16_t variant : m_state->lockVariants())
        cookies.push_back(xcb_grab_key_checked(connection, 1, m_state->root,
                                               uint16_t(grab.modifiers | variant), grab.keycode,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    // Goes on after a refusal, so that the answer to each request is collected and its error
    // freed.
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* failure = xcb_request_check(connection, cookie)) {
            refused = true;
            std::free(failure);
        }
    }
    if (refused) {
        // Ungrabbing a variant another client holds leaves that client's grab alone.
        m_state->ungrab(grab);
        return false;
    }
    m_state->grabs[id] = grab;
    return true;
}

void GlobalHotkey::unregisterKey(int id) {
    auto found = m_state->grabs.find(id);
    if (found == m_state->grabs.end())
        return;
    m_state->ungrab(found->second);
    m_state->grabs.erase(found);
}

int GlobalHotkey::fileDescriptor() const {
    return m_state->connection != nullptr ? xcb_get_file_descriptor(m_state->connection) : -1;
}

std::vector<int> GlobalHotkey::takePresses() {
    std::vector<int> pressed;
    if (m_state->connection == nullptr)
        return pressed;
    // The lock bits were added to the grabs only to make them match, so they are taken out again
    // before comparing.
    const uint16_t ignored = uint16_t(XCB_MOD_MASK_LOCK | m_state->numLockMask);
    // Polling does not block: it returns null as soon as no event waits, which ends the loop.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_state->connection)) {
        // The top bit marks events sent by another client and is not part of the type.
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            // Press and release events share one layout, so the cast serves both.
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
            for (auto& [id, grab] : m_state->grabs) {
                if (grab.keycode != key->detail)
                    continue;
                // A release is matched by keycode alone, because the user may let go of ctrl or
                // shift before the key itself. Checking the modifiers here would leave the grab
                // held and swallow the next press.
                if (type == XCB_KEY_RELEASE) {
                    grab.held = false;
                    grab.released = true;
                    grab.releasedAt = key->time;
                    continue;
                }
                // The 0xFF drops the mouse button bits. Ctrl with Num Lock on arrives as 20;
                // without 16 it is 4 and matches a ctrl grab.
                if ((key->state & ~ignored & 0xFF) != grab.modifiers)
                    continue;
                // Auto-repeat sends a release and a press with the same time stamp.
                const bool repeat = grab.held || (grab.released && grab.releasedAt == key->time);
                grab.held = true;
                if (!repeat)
                    pressed.push_back(id);
            }
        }
        std::free(event);
    }
    return pressed;
}

} // namespace vp
