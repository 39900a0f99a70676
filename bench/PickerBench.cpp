// The region picker on the X display (1920 x 1080 for the quoted figures): from the moment it is
// made, which grabs the screen, until its first full picture is painted, and a full repaint as
// every pointer move while drawing asks for. Needs $DISPLAY; without one it reports an error.
#include "platform/qt/QtWindowSystem.h"
#include "recording/ui/CCatchScreenDlg.h"

#include <QApplication>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

// Notes when its first picture has been painted.
vp::DesktopSession g_desktop; // decided in main

class TimedPicker : public vp::CCatchScreenDlg {
public:
    TimedPicker() : CCatchScreenDlg(g_desktop) {}
    bool painted = false;

protected:
    void onPaint(QPainter& painter) override {
        CCatchScreenDlg::onPaint(painter);
        painted = true;
    }
};

// This thread's processor time in milliseconds: on a loaded machine the wall clock also counts
// the waits for the X server and for other programs.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

bool haveDisplay() {
    return std::getenv("DISPLAY") != nullptr;
}

void BM_PickerFirstPaint(benchmark::State& state) {
    if (!haveDisplay()) {
        state.SkipWithError("no X display");
        return;
    }
    double grabMs = 0, grabCpuMs = 0, paintCpuMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double startCpu = threadCpuMs();
        auto picker = std::make_unique<TimedPicker>();
        const auto made = std::chrono::steady_clock::now();
        const double madeCpu = threadCpuMs();
        picker->create();
        picker->show();
        while (!picker->painted) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        const auto painted = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
        grabMs += std::chrono::duration<double, std::milli>(made - start).count();
        grabCpuMs += madeCpu - startCpu;
        paintCpuMs += threadCpuMs() - madeCpu;
        picker->hide();
        picker.reset();
        QCoreApplication::processEvents();
    }
    const double n = double(state.iterations());
    state.counters["grab_ms"] = grabMs / n;
    state.counters["grab_cpu_ms"] = grabCpuMs / n;
    state.counters["show_paint_cpu_ms"] = paintCpuMs / n;
}
BENCHMARK(BM_PickerFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PickerFullRepaint(benchmark::State& state) {
    if (!haveDisplay()) {
        state.SkipWithError("no X display");
        return;
    }
    TimedPicker picker;
    picker.create();
    picker.show();
    while (!picker.painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    for (auto _ : state) {
        picker.repaint();
    }
    picker.hide();
}
BENCHMARK(BM_PickerFullRepaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (haveDisplay()) {
        ::setenv("QT_QPA_PLATFORM", "xcb", 0);
    } else {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    QApplication application(argc, argv);
    g_desktop = vp::DesktopSessionFor(vp::ProcessDesktopEnvironment(argc, argv));
    g_desktop.windows = vp::QtWindowSystem();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
