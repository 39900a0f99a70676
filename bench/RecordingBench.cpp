// Real-time measurements of whole recordings on the X display ($DISPLAY), full screen at 12 fps
// with the watermark, while a window moves so that every frame differs:
//   vp_bench_recording timing [seconds=2]   frames taken and the gaps between them
//                                           (goal: 12 per second plus the first, median gap
//                                           within 2.5 ms of 84 ms, no gap above 125 ms)
//   vp_bench_recording finish [seconds=60]  the wait from the stop to the recording's outcome,
//                                           which is what the toolbar's drain waits for
//                                           (goal: under 200 ms, the writer keeps up)
#include "platform/x11/X11CaptureSource.h"
#include "recording/RecordingRun.h"
#include "recording/Watermark.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A red square that another client moves over the screen.
class MovingSquare {
public:
    MovingSquare() : m_connection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(m_connection)) {
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {0xFF0000, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 200,
                          200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }
    ~MovingSquare() { xcb_disconnect(m_connection); }
    bool ok() const { return m_window != 0; }
    void step(int n) {
        const uint32_t values[] = {uint32_t((n * 37) % 1700), uint32_t((n * 23) % 800)};
        xcb_configure_window(m_connection, m_window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                             values);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
};

int run(int seconds) {
    MovingSquare square;
    if (!square.ok()) {
        std::fprintf(stderr, "needs an X display\n");
        return 1;
    }
    std::filesystem::create_directories("movies");
    std::filesystem::remove("movies/bench.clip");
    vp::RecordingOrder order;
    order.fps = 12;
    order.region = vp::Rect{0, 0, 1920, 1080};
    order.clipPath = "movies/bench.clip";
    order.decorate = vp::MakeWatermark("Vorplex 录制");
    vp::RecordingRun run;
    run.start(order, std::make_unique<vp::X11CaptureSource>());
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    for (int n = 0; Clock::now() < end; ++n) {
        square.step(n);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto stopAt = Clock::now();
    run.finish(); // the stop, the writer's drain and the join, as the toolbar waits for them
    const double waitMs = std::chrono::duration<double, std::milli>(Clock::now() - stopAt).count();
    const vp::FrameStore& store = run.store();

    const int32_t count = store.count.load();
    std::vector<int64_t> gapsUs;
    for (int32_t i = 1; i < count; ++i) {
        gapsUs.push_back(store.frames[size_t(i)].capturedAtUs -
                         store.frames[size_t(i - 1)].capturedAtUs);
    }
    std::sort(gapsUs.begin(), gapsUs.end());
    std::printf("%d s at 12 fps: %d frames (expected %d), ", seconds, count, seconds * 12 + 1);
    if (!gapsUs.empty()) {
        std::printf("gaps min %.1f median %.1f max %.1f ms, ", gapsUs.front() / 1000.0,
                    gapsUs[gapsUs.size() / 2] / 1000.0, gapsUs.back() / 1000.0);
    }
    std::printf("finishing wait %.1f ms, clip %ju bytes\n", waitMs,
                static_cast<uintmax_t>(std::filesystem::file_size(store.clipPath)));
    std::filesystem::remove(store.clipPath);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "timing";
    if (mode != "timing" && mode != "finish") {
        std::fprintf(stderr, "usage: %s timing|finish [seconds]\n", argv[0]);
        return 2;
    }
    const int seconds = argc > 2 ? std::atoi(argv[2]) : (mode == "finish" ? 60 : 2);
    int qtArgc = 1;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0); // the watermark's fonts, no window
    QGuiApplication application(qtArgc, argv);
    return run(seconds);
}
