// The end-to-end tests' main. Run with --full-screen-window it is instead a stand-in for a
// full-screen game: one window covering the screen that takes the focus.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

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
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
