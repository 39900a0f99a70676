// The main of the recorder's X11 tests: each executable runs on an X server of its own (with a
// window manager or scaled X resources where it says so), so the pointer it moves and the windows
// it shows meet no other test. The QApplication is made on that display.
#include "tests/support/PrivateDisplay.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#ifndef VP_TEST_WINDOW_MANAGER
#define VP_TEST_WINDOW_MANAGER 0
#endif
#ifndef VP_TEST_XRESOURCES
#define VP_TEST_XRESOURCES ""
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS(); // listing the cases at build time needs no display
    }
    vp::testing::PrivateDisplay display(
        {.windowManager = VP_TEST_WINDOW_MANAGER != 0, .resources = VP_TEST_XRESOURCES});
    if (!display.ok()) {
        std::fprintf(stderr, "The recorder's X11 tests need Xvfb%s: %s\n",
                     VP_TEST_WINDOW_MANAGER ? " and openbox" : "", display.error().c_str());
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int result = 0;
    {
        QApplication application(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
