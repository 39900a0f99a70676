// The hotkey picker against the real X server: a combination that another client holds shows the
// taken text and cannot be confirmed, and closing puts the opening hotkey's grab back.
#include "app/ui/CKeyboardDlg.h"
#include "app/ui/SettingsDialogHost.h"
#include "platform/Window.h"
#include "recording/ui/RegisterHotkey.h"
#include "tests/support/WindowHarness.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <cstring>

namespace vp {
namespace {

using testing::WindowHarness;

// Two clients of the X server compete for key combinations here, and a grab that the second client
// is refused shows that the program holds that key. ToolbarHost gives the picker its settings and
// a window to register on, while OtherClient occupies a combination beforehand and probes others
// afterwards. Both passes of the loop share one host and one OtherClient, so each pass must end
// with F9 registered and Ctrl+S free, or the next one starts from the wrong state.
constexpr uint32_t kF9 = 0xFFC6;

// Registers on a window of its own, as the recording toolbar does.
class ToolbarHost : public SettingsDialogHost {
public:
    RecorderSettings& liveSettings() override { return settings; }
    // The outcome lands in settings.hotkey, where the test later reads the hotkey's text and its
    // registered flag.
    bool registerHotkey(uint8_t ctrl, uint8_t alt, uint8_t shift, int32_t key) override {
        return RegisterHotkey(settings.hotkey, &window, ctrl, alt, shift, key);
    }
    void setRecorderIdleLabel(const std::string&) override {}
    void setStartButtonLabel(const std::string&) override {}
    void saveSettings() override {}

    RecorderSettings settings;
    Window window;
};

// Another X client that tries to grab keys on the root window.
class OtherClient {
public:
    // A connection of its own makes this a different client to the server. Grabs conflict only
    // between clients, so a probe over the program's own connection would prove nothing.
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~OtherClient() {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    // True when the server let this client grab the key: nobody else holds it.
    bool grab(uint32_t keysym, uint16_t modifiers) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t code = codes != nullptr ? codes[0] : 0;
        std::free(codes);
        // The checked request waits for the server's verdict: null means the grab was granted, an
        // error that it was refused. The grab covers exactly these modifiers, so one for 0 leaves
        // Ctrl plus the same key free.
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, modifiers, code,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    void ungrab(uint32_t keysym, uint16_t modifiers) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        xcb_ungrab_key(m_connection, codes != nullptr ? codes[0] : 0, m_root, modifiers);
        std::free(codes);
        // Asking for the focus and waiting for its reply forces the ungrab through the server
        // first. Without this round trip the picker, on another connection, could try the key
        // while it is still held.
        std::free(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t* m_symbols = nullptr;
};

// The match is exact and case-sensitive, so the letter key is found as "A", not "a"; -1 means that
// no key has this text.
int indexOfKey(const char* text) {
    const auto& keys = CKeyboardDlg::keys();
    for (size_t i = 0; i < keys.size(); ++i)
        if (std::strcmp(keys[i].text, text) == 0)
            return static_cast<int>(i);
    return -1;
}

TEST(PickerOnX, ACombinationHeldByAnotherClientIsTakenAndTheOpeningGrabComesBack) {
    WindowHarness harness;
    ToolbarHost host;
    OtherClient other;
    // Held until OtherClient disconnects, so the picker's Ctrl+A fails in both passes.
    ASSERT_TRUE(other.grab('a', XCB_MOD_MASK_CONTROL));
    ASSERT_TRUE(host.registerHotkey(0, 0, 0, kKeyF9));

    auto click = [&](CKeyboardDlg& picker, int index) {
        harness.click(&picker.keyButton(index).bar, QPoint(4, 4));
    };
    auto status = [](CKeyboardDlg& picker) { return picker.statusLabel().bar.text(); };
    for (bool confirm : {true, false}) {
        CKeyboardDlg picker(host.settings.hotkey, host);
        picker.create();
        ASSERT_TRUE(WindowHarness::showAndExpose(&picker));
        click(picker, CKeyboardDlg::kCtrlIndex);
        click(picker, indexOfKey("A"));
        EXPECT_EQ(status(picker), "CTRL+A 被其他程序占用,换一个吧");
        EXPECT_FALSE(picker.accepted);
        // The failed try gave up the opening grab: another program could take F9 now.
        ASSERT_TRUE(other.grab(kF9, 0));
        // F9 has to be free again before the picker closes, or putting the opening hotkey back
        // would fail.
        other.ungrab(kF9, 0);
        click(picker, CKeyboardDlg::kConfirmIndex);
        EXPECT_FALSE(picker.accepted) << "a taken combination is never confirmed";
        EXPECT_FALSE(picker.isVisible());
        EXPECT_FALSE(other.grab(kF9, 0)) << "the opening hotkey is ours again";

        CKeyboardDlg second(host.settings.hotkey, host);
        second.create();
        ASSERT_TRUE(WindowHarness::showAndExpose(&second));
        click(second, CKeyboardDlg::kCtrlIndex);
        click(second, indexOfKey("S"));
        EXPECT_EQ(status(second), "CTRL+S  可用");
        EXPECT_FALSE(other.grab('s', XCB_MOD_MASK_CONTROL)) << "the try holds the combination";
        // The first pass confirms and the second cancels; the checks after it, apart from
        // accepted, are the same for both.
        click(second, confirm ? CKeyboardDlg::kConfirmIndex : CKeyboardDlg::kCancelIndex);
        EXPECT_EQ(second.accepted, confirm);
        EXPECT_FALSE(other.grab(kF9, 0));
        EXPECT_TRUE(other.grab('s', XCB_MOD_MASK_CONTROL)) << "the try was given up on closing";
        // The successful probe left Ctrl+S with this client, and the next pass needs it to be
        // free.
        other.ungrab('s', XCB_MOD_MASK_CONTROL);
        // This holds after confirming too: accepted reports the choice, but closing the picker
        // does not itself write Ctrl+S into the settings.
        EXPECT_EQ(HotkeyText(host.settings.hotkey), "F9");
        EXPECT_EQ(host.settings.hotkey.registered, 1);
    }
    host.registerHotkey(0, 0, 0, 0);
}

} // namespace
} // namespace vp
