// Which desktop the program runs on, from the environment and from Qt's platform.
#include "platform/DesktopSession.h"

#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>

namespace vp {
namespace {

// Each row gives the windows' platform expected for four environment strings. Wayland shows either
// as session type "wayland" or as a non-empty WAYLAND_DISPLAY. Only then does a non-empty user
// platform win; failing that, a non-empty X11 display gives XWayland and none gives NativeWayland.
// Without a sign of Wayland the answer is X11Session, even for the "tty" row where nothing else is
// set.
TEST(DesktopSessionFor, WaylandSessionsRunTheWindowsOnXWaylandUnlessTheUserChose) {
    using P = WindowPlatform;
    // A null pointer stands for a variable that is not set and "" for one set to nothing; the
    // table has both because they must lead to the same answer.
    struct Case {
        const char *sessionType, *waylandDisplay, *x11Display, *userPlatform;
        P want;
    };
    const Case cases[] = {
        {"x11", nullptr, ":0", nullptr, P::X11Session},
        {nullptr, nullptr, ":0", nullptr, P::X11Session},
        {"x11", "", ":0", nullptr, P::X11Session},        // an empty WAYLAND_DISPLAY is none
        {"x11", nullptr, ":0", "wayland", P::X11Session}, // nothing to decide on X11
        {"wayland", "wayland-0", ":0", nullptr, P::XWayland},
        {nullptr, "wayland-0", ":1", nullptr, P::XWayland}, // session type not exported
        {"wayland", nullptr, ":0", nullptr, P::XWayland},
        {"wayland", "wayland-0", ":0", "", P::XWayland}, // set but empty is no choice
        {"wayland", "wayland-0", nullptr, nullptr, P::NativeWayland},
        {"wayland", "wayland-0", "", nullptr, P::NativeWayland},
        {"wayland", "wayland-0", ":0", "wayland", P::UserChoice},
        {"wayland", "wayland-0", nullptr, "xcb", P::UserChoice},
        {"tty", nullptr, nullptr, nullptr, P::X11Session},
    };
    for (const Case& c : cases) {
        // Filled by position: the members are all C strings, so reordering them in
        // DesktopEnvironment would still compile but feed the rows to the wrong fields. The
        // capture override is left at its default.
        const DesktopEnvironment environment{c.sessionType, c.waylandDisplay, c.x11Display,
                                             c.userPlatform};
        // The message swaps null for "-", since streaming a null char pointer is undefined
        // behaviour.
        EXPECT_EQ(DesktopSessionFor(environment).windowPlatform, c.want)
            << (c.sessionType ? c.sessionType : "-") << " "
            << (c.waylandDisplay ? c.waylandDisplay : "-") << " "
            << (c.x11Display ? c.x11Display : "-") << " "
            << (c.userPlatform ? c.userPlatform : "-");
    }
}

// The same two signs of Wayland choose the portal here, and the override wins in both directions:
// "x11" on Wayland records through X11, "portal" on X11 uses the portal. Another word, such as
// "xorg", counts as no override, so the session decides.
TEST(DesktopSessionFor, WaylandSessionsGetThePortalAndTheOverrideWins) {
    struct Case {
        const char *sessionType, *waylandDisplay, *override;
        CaptureBackend want;
    };
    const Case cases[] = {
        {nullptr, nullptr, nullptr, CaptureBackend::X11},
        {"x11", nullptr, nullptr, CaptureBackend::X11},
        {"wayland", nullptr, nullptr, CaptureBackend::Portal},
        {nullptr, "wayland-0", nullptr, CaptureBackend::Portal}, // session type not exported
        {"x11", "", nullptr, CaptureBackend::X11},               // set but empty
        {"wayland", "wayland-0", "x11", CaptureBackend::X11},
        {"x11", nullptr, "portal", CaptureBackend::Portal},
        {"wayland", nullptr, "xorg", CaptureBackend::Portal}, // not a backend: ignored
    };
    for (const Case& c : cases) {
        // Designated initializers must keep the order in which the members are declared. The X11
        // display and the user's platform are left out because these cases expect the capture
        // choice without them.
        const DesktopEnvironment environment{.sessionType = c.sessionType,
                                             .waylandDisplay = c.waylandDisplay,
                                             .captureOverride = c.override};
        EXPECT_EQ(DesktopSessionFor(environment).capture, c.want)
            << (c.sessionType ? c.sessionType : "-") << " "
            << (c.waylandDisplay ? c.waylandDisplay : "-") << " "
            << (c.override ? c.override : "-");
    }
}

// Whole desktops as users have them: the windows' platform and the pictures' source come from
// the one answer to "is this a Wayland session", and the windows' kind from what Qt made.
TEST(DesktopSessionFor, EachDesktopGetsItsWindowsAndPicturesTogether) {
    using P = WindowPlatform;
    using B = CaptureBackend;
    using W = WindowSystem;
    // The environment feeds the first step and qtPlatform the second; the remaining fields are
    // what the finished session must answer.
    struct Case {
        const char* what;
        DesktopEnvironment environment;
        const char* qtPlatform; // what Qt then chose
        P platform;
        B capture;
        W windows;
        // True in just one row: it takes both portal capture and X11 windows, so either native
        // windows or an "x11" override makes it false.
        bool portalUnderXWayland;
    };
    // The environments list session type, Wayland display, X11 display, user platform and capture
    // override, in that order. In the refused connection the platform stays XWayland although the
    // windows turn out to be Wayland ones: what Qt made does not revise the earlier decision.
    const Case cases[] = {
        {"an X11 desktop",
         {"x11", nullptr, ":0", nullptr, nullptr},
         "xcb",
         P::X11Session,
         B::X11,
         W::X11,
         false},
        {"Wayland with XWayland",
         {"wayland", "wayland-0", ":0", nullptr, nullptr},
         "xcb",
         P::XWayland,
         B::Portal,
         W::X11,
         true},
        {"XWayland refused the connection",
         {"wayland", "wayland-0", ":0", nullptr, nullptr},
         "wayland",
         P::XWayland,
         B::Portal,
         W::Wayland,
         false},
        {"Wayland without XWayland",
         {"wayland", "wayland-0", nullptr, nullptr, nullptr},
         "wayland-egl",
         P::NativeWayland,
         B::Portal,
         W::Wayland,
         false},
        {"the user chose native windows",
         {"wayland", "wayland-0", ":0", "wayland", nullptr},
         "wayland",
         P::UserChoice,
         B::Portal,
         W::Wayland,
         false},
        {"Wayland, recording XWayland's root",
         {"wayland", "wayland-0", ":0", nullptr, "x11"},
         "xcb",
         P::XWayland,
         B::X11,
         W::X11,
         false},
        {"the tests' offscreen windows",
         {nullptr, nullptr, ":99", "offscreen", "x11"},
         "offscreen",
         P::X11Session,
         B::X11,
         W::Other,
         false},
        {"offscreen windows on a Wayland desktop",
         {"wayland", "wayland-0", ":0", "offscreen", nullptr},
         "offscreen",
         P::UserChoice,
         B::Portal,
         W::Other,
         false},
    };
    for (const Case& c : cases) {
        // Not const, because the kind of windows is filled in below, once Qt's platform name is
        // known.
        DesktopSession session = DesktopSessionFor(c.environment);
        // Has to come before the assignment below, which overwrites the initial value.
        EXPECT_EQ(session.windows, W::Other) << c.what << ": unknown before Qt starts";
        // The window predicates checked below depend on this field, so it must be set first.
        // "wayland-egl" counts as Wayland just as "wayland" does, and "offscreen" gives Other, for
        // which both nativeWaylandWindows and x11Windows are false.
        session.windows = WindowSystemNamed(c.qtPlatform);
        EXPECT_EQ(session.windowPlatform, c.platform) << c.what;
        EXPECT_EQ(session.capture, c.capture) << c.what;
        EXPECT_EQ(session.windows, c.windows) << c.what;
        EXPECT_EQ(session.nativeWaylandWindows(), c.windows == W::Wayland) << c.what;
        EXPECT_EQ(session.x11Windows(), c.windows == W::X11) << c.what;
        EXPECT_EQ(session.portalUnderXWayland(), c.portalUnderXWayland) << c.what;
    }
}

TEST(ProcessDesktopEnvironment, APlatformArgumentWinsOverTheVariable) {
    // Differs from both platform arguments below, so the result tells which source it came from.
    const testing::ScopedEnv platform("QT_QPA_PLATFORM", "xcb");
    const testing::ScopedEnv capture("VORPLEX_CAPTURE", "portal");
    // Strings rather than literals, because an argument array holds pointers to mutable char. They
    // live until the test ends, as do the pointers taken from them.
    std::string program = "vorplex", option = "-platform", first = "offscreen", second = "wayland",
                dangling = "-platform";
    // Two complete pairs and then an option without a value, which must neither replace "wayland"
    // nor make the parser read on. Unlike main's argv, this array has no null after its last
    // entry, so the count of 6 is the only bound.
    char* arguments[] = {program.data(), option.data(), first.data(),
                         option.data(),  second.data(), dangling.data()};
    const DesktopEnvironment withArguments = ProcessDesktopEnvironment(6, arguments);
    ASSERT_NE(withArguments.userPlatform, nullptr);
    EXPECT_STREQ(withArguments.userPlatform, "wayland"); // the last one, as Qt takes it
    // Platform arguments leave the capture override alone; it still comes from its variable.
    ASSERT_NE(withArguments.captureOverride, nullptr);
    EXPECT_STREQ(withArguments.captureOverride, "portal");
    // No arguments and a null array are valid input, and the platform then falls back to the
    // variable.
    const DesktopEnvironment withoutArguments = ProcessDesktopEnvironment(0, nullptr);
    ASSERT_NE(withoutArguments.userPlatform, nullptr);
    EXPECT_STREQ(withoutArguments.userPlatform, "xcb");
}

} // namespace
} // namespace vp
