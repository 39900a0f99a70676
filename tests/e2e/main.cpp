// The end-to-end tests' main. Run with --full-screen-window it is instead a stand-in for a
// full-screen game: one window covering the screen that takes the focus.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    // A stand-in for a full-screen game: one window covering the screen, taking the focus.
    if (argc > 1 && std::string(argv[1]) == "--full-screen-window") {
        QApplication application(argc, argv);
        QWidget window;
        window.setWindowTitle("full screen");
        window.setStyleSheet("background: #204080");
        window.showFullScreen();
        window.activateWindow();
        return application.exec();
    }
    // The programs these tests start choose their language from the locale; they assert the
    // Chinese texts, so they run as under the C locale whatever the developer's desktop speaks.
    // A test of another language sets LANG for its own program.
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANGUAGE");
    ::setenv("LANG", "C.UTF-8", 1);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
