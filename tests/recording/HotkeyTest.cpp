// The global start/stop hotkey on the test display: keys pressed through XTest reach the window
// the hotkey is registered on, whatever the lock keys, once per press, and never when taken.
#include "platform/Window.h"
#include "platform/WindowHotkeys.h"
#include "platform/x11/GlobalHotkey.h"
#include "recording/ui/RegisterHotkey.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace vp {
namespace {

constexpr uint32_t kF9 = 0xFFC6, kControl = 0xFFE3, kShift = 0xFFE1, kNumLock = 0xFF7F;

class HotkeyWindow : public Window {
public:
    void onHotkey(int id) override { presses.push_back(id); }
    std::vector<int> presses;
};

// Another X client: presses keys through XTest and may hold grabs of its own.
class Keyboard {
public:
    Keyboard() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~Keyboard() {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    xcb_keycode_t keycode(uint32_t keysym) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        xcb_keycode_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        return code;
    }
    void down(uint32_t keysym) { fake(XCB_KEY_PRESS, keysym); }
    void up(uint32_t keysym) { fake(XCB_KEY_RELEASE, keysym); }
    void tap(std::initializer_list<uint32_t> keysyms) {
        for (uint32_t keysym : keysyms)
            down(keysym);
        for (auto it = std::rbegin(keysyms); it != std::rend(keysyms); ++it)
            up(*it);
    }
    bool grab(uint32_t keysym, uint16_t modifiers) {
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, keycode(keysym),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }

private:
    void fake(uint8_t type, uint32_t keysym) {
        xcb_test_fake_input(m_connection, type, keycode(keysym), XCB_CURRENT_TIME, m_root, 0, 0, 0);
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
};

// Runs the event loop long enough for presses to arrive.
void pump(int ms = 150) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

class HotkeyTest : public ::testing::Test {
protected:
    void TearDown() override {
        RegisterHotkey(hotkey, &window, 0, 0, 0, 0); // unregisters
        pump(20);
    }
    HotkeyWindow window;
    HotkeySpec hotkey;
    Keyboard keyboard;
};

TEST_F(HotkeyTest, DeliversF9AndCtrlShiftF9AlsoWithNumLockOn) {
    ASSERT_TRUE(RegisterHotkey(hotkey, &window, 0, 0, 0, kKeyF9));
    EXPECT_EQ(hotkey.registered, 1);
    EXPECT_EQ(hotkey.failed, 0);
    keyboard.tap({kF9});
    pump();
    EXPECT_EQ(window.presses, std::vector<int>{kHotkeyId});

    ASSERT_TRUE(RegisterHotkey(hotkey, &window, 1, 0, 1, kKeyF9));
    window.presses.clear();
    keyboard.tap({kF9}); // the modifiers are part of the combination
    keyboard.tap({kControl, kShift, kF9});
    pump();
    EXPECT_EQ(window.presses, std::vector<int>{kHotkeyId});

    keyboard.tap({kNumLock}); // Num Lock on
    window.presses.clear();
    keyboard.tap({kControl, kShift, kF9});
    pump();
    keyboard.tap({kNumLock}); // and off again
    pump(20);
    EXPECT_EQ(window.presses, std::vector<int>{kHotkeyId});
}

TEST_F(HotkeyTest, AKeyHeldDownCountsOnce) {
    ASSERT_TRUE(RegisterHotkey(hotkey, &window, 0, 0, 0, kKeyF9));
    keyboard.down(kF9);
    pump(900); // past the auto-repeat delay: the server repeats the key
    keyboard.up(kF9);
    pump();
    EXPECT_EQ(window.presses, std::vector<int>{kHotkeyId});
    keyboard.tap({kF9}); // a new press counts again
    pump();
    EXPECT_EQ(window.presses.size(), 2u);
}

TEST_F(HotkeyTest, ACombinationTakenByAnotherClientIsRefused) {
    ASSERT_TRUE(keyboard.grab(kF9, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK));
    EXPECT_FALSE(RegisterHotkey(hotkey, &window, 1, 0, 0, kKeyF9));
    EXPECT_EQ(hotkey.failed, 1);
    EXPECT_EQ(hotkey.registered, 0);
    // The variants that were free were given back: the plain combination is free for others.
    EXPECT_TRUE(keyboard.grab(kF9, XCB_MOD_MASK_CONTROL));
    // Another combination is still ours to take, and clears failed.
    EXPECT_TRUE(RegisterHotkey(hotkey, &window, 0, 1, 0, kKeyF9));
    EXPECT_EQ(hotkey.failed, 0);
}

TEST_F(HotkeyTest, UnregisteringStopsDelivery) {
    ASSERT_TRUE(RegisterHotkey(hotkey, &window, 0, 0, 0, KeyCodeOf("+")));
    keyboard.tap({'='});
    pump();
    EXPECT_EQ(window.presses, std::vector<int>{kHotkeyId});
    EXPECT_TRUE(RegisterHotkey(hotkey, &window, 0, 0, 0, 0)); // nothing set: registers nothing
    EXPECT_EQ(hotkey.registered, 0);
    keyboard.tap({'='});
    pump();
    EXPECT_EQ(window.presses.size(), 1u);
}

TEST(KeysymOfKeyCode, EveryTableKeyHasTheKeyThatBearsItsName) {
    for (const KeyName& row : KeyNameTable())
        EXPECT_NE(KeysymOfKeyCode(row.code), 0u) << row.name;
    EXPECT_EQ(KeysymOfKeyCode(kKeyF9), kF9);
    EXPECT_EQ(KeysymOfKeyCode(KeyCodeOf("A")), uint32_t('a'));
    EXPECT_EQ(KeysymOfKeyCode(KeyCodeOf("+")), uint32_t('='));
    EXPECT_EQ(KeysymOfKeyCode(KeyCodeOf("`")), uint32_t('`'));
    EXPECT_EQ(KeysymOfKeyCode(KeyCodeOf(":")), uint32_t(';'));
    EXPECT_EQ(KeysymOfKeyCode(0), 0u);
}

} // namespace
} // namespace vp
