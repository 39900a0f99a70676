// The program end to end with the size row's "自动", chosen in the settings dialog as a user does:
// a whole screen of text recorded at 3M gives a GIF as large as the target allows, not one shrunk
// to 480 pixels and a sliver of the budget.
#include "tests/e2e/XSession.h"

#include "tests/support/TempDir.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace vp::e2e {
namespace {

using testing::TempDir;
using testing::WriteFile;

constexpr int kScreenHeight = 1080;

// A page of small dark text on white filling the screen, as an editor or a terminal shows it:
// the kind of picture that cannot be read once shrunk to a quarter.
QImage pageOfText() {
    static int argc = 3;
    static char name[] = "e2e", option[] = "-platform", platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    static QGuiApplication application(argc, argv); // fonts only; the screen is the X server's
    QImage page(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font("monospace");
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(QColor(30, 30, 30));
    const char* words[] = {"frame", "region", "convert", "palette", "return", "const",
                           "width", "height", "录像",    "动图",    "size",   "if",
                           "for",   "index",  "buffer",  "pixels",  "delay",  "while"};
    uint32_t seed = 2014;
    for (int line = 0, y = 16; y < kScreenHeight; ++line, y += 16) {
        QString text = QString::number(line + 1).rightJustified(4) + "  ";
        const int indent = int(seed >> 28) % 4;
        text += QString(indent * 4, ' ');
        while (text.size() < 250) {
            seed = seed * 1664525u + 1013904223u;
            text += QString::fromUtf8(words[(seed >> 16) % std::size(words)]) + ' ';
        }
        painter.drawText(4, y, text);
    }
    return page;
}

// Makes the picture the root window's background, so it is what the screen shows under the
// program's windows for as long as the session lasts.
bool showOnTheRoot(const std::string& display, const QImage& picture) {
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
        xcb_connect(display.c_str(), nullptr), xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        return false;
    xcb_connection_t* c = connection.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, screen->root_depth, pixmap, screen->root, uint16_t(picture.width()),
                      uint16_t(picture.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Strips of whole lines that fit in one request.
    const uint32_t lineBytes = uint32_t(picture.bytesPerLine());
    const int lines =
        std::max<int>(1, int((xcb_get_maximum_request_length(c) * 4 - 64) / lineBytes));
    for (int top = 0; top < picture.height(); top += lines) {
        const int count = std::min(lines, picture.height() - top);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(picture.width()),
                      uint16_t(count), 0, int16_t(top), 0, screen->root_depth,
                      lineBytes * uint32_t(count), picture.constScanLine(top));
    }
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXMAP, &pixmap);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    xcb_free_gc(c, gc);
    xcb_free_pixmap(c, pixmap); // the root keeps its own reference
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // a round trip: all done
    return !xcb_connection_has_error(c);
}

TEST(ProgramSizeTest, AWholeScreenOfTextAtAutomaticSizeAnd3MIsWiderThan480AndBelow3MiB) {
    TempDir root;
    XSession x;
    ASSERT_TRUE(showOnTheRoot(x.display(), pageOfText()));
    Vorplex program(root.path() / "home", root.path() / "elsewhere");
    std::filesystem::create_directories(root.path() / "elsewhere");
    const std::filesystem::path data = program.dataDirectory();
    std::filesystem::create_directories(data);
    // Three seconds at four frames a second: a short clip, still several frames. The frame size
    // is the default's until the dialog changes it.
    WriteFile((data / "Vorplex.ini").string(),
              "[main]\nfps=4\ntime=3\nfileMega=3\nwidthMax=480\nheightMax=320\ndither=0\n"
              "sign=e2e\n[hotkey]\nctrl=0\nshift=0\nalt=0\nchar=F9");

    Process process = program.start();
    auto panelShown = [&] {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "Vorplex" && w.viewable && w.rect == kPanel)
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return panelShown() || !process.running(); }));
    ASSERT_TRUE(panelShown()) << "no panel appeared";

    // The panel's settings button, then "自动" (the size row's fifth button, at its place in the
    // dialog's client area) and Enter, which confirms.
    auto settingsDialog = [&]() -> std::optional<WindowState> {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.title == "设置" && w.viewable)
                return w;
        return std::nullopt;
    };
    ASSERT_TRUE(x.xdotool("mousemove " + std::to_string(kPanel.left + 176) + " " +
                          std::to_string(kPanel.top + 12) + " click 1"));
    std::optional<WindowState> dialog;
    ASSERT_TRUE(WaitFor([&] {
        return (dialog = settingsDialog()).has_value() && x.activeWindow() == dialog->id;
    })) << "no settings dialog";
    ASSERT_TRUE(x.xdotool("mousemove " + std::to_string(dialog->rect.left + 96 + 4 * 64 + 28) +
                          " " + std::to_string(dialog->rect.top + 264 + 12) + " click 1"));
    ASSERT_TRUE(x.xdotool("key Return"));
    ASSERT_TRUE(WaitFor([&] { return !settingsDialog().has_value(); })) << "the dialog stayed";
    EXPECT_NE(testing::ReadFile((data / "Vorplex.ini").string()).find("\nwidthMax=1920\n"),
              std::string::npos); // written when the dialog applied
    ASSERT_TRUE(x.xdotool("key F9"));
    ASSERT_TRUE(WaitFor([&] { return !panelShown(); })) << "the recording did not start";
    ASSERT_TRUE(WaitFor(panelShown)) << "the recording did not end";

    const std::filesystem::path gif = WaitForOneFinishedGif(data);
    ASSERT_FALSE(gif.empty()) << "no finished GIF";
    const auto size = GifSize(gif);
    ASSERT_TRUE(size);
    const uintmax_t bytes = std::filesystem::file_size(gif);
    // The screen less the frame's 4-pixel ring is 1912 x 1072; the size loop may shrink it, but
    // never to the 480 pixels of the fixed default.
    EXPECT_GT(size->first, 480) << size->first << "x" << size->second << ", " << bytes << " bytes";
    EXPECT_LE(size->first, 1912);
    EXPECT_LT(bytes, uintmax_t{3} << 20);
    process.signal(SIGTERM);
    EXPECT_TRUE(process.wait().has_value());
}

} // namespace
} // namespace vp::e2e
