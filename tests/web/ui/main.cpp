// The main of the browser window tests: a QApplication on the X display the test command
// provides (the browser engine and the clipboard need a real one). Without a display the run
// fails: these tests must never pass by being skipped.
#include "web/ui/WebEngine.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS(); // listing the cases at build time needs no display
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "The browser window tests need an X display ($DISPLAY is not set).\n");
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    vp::ChooseSoftwareRendering(); // as the program draws its pages
    QApplication application(argc, argv);
    vp::SoftwareRenderingChosen();
    return RUN_ALL_TESTS();
}
