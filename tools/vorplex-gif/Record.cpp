/*
 * Records the screen into a clip file from the command line. The options are parsed and checked
 * first, then the capture source is opened, the old output is removed, and a RecordingRun takes
 * the source over and records. The calling thread waits until the time is up, a signal arrives or
 * the recording thread ends, and all three lead to the same finish() call. Results are read from
 * the run's store and from the file on disk only after that.
 */
#include "tools/vorplex-gif/Record.h"

#include "platform/CaptureSources.h"
#include "platform/DesktopSession.h"
#include "recording/RecordingRun.h"
#include "settings/DataDirectory.h"
#include "settings/RecorderSettings.h"
#ifdef VP_RECORD_WATERMARK
#include "recording/Watermark.h"

#include <QGuiApplication>
#endif

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

// The only state shared with the signal handler. A handler may safely do little more than set a
// flag of this type, so the stopping itself is left to the wait loop.
volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int) {
    g_interrupted = 1;
}

// Reads exactly count numbers: "10,20,640,480" with ',' and 4 fills all four values, while "10,20"
// or a fifth number fails. Negative numbers pass, so callers check the sign where it matters. A
// number too big for long is clamped by strtol and then fails the range test. Values read before a
// failure stay written.
bool parseInts(const std::string& text, char separator, int* values, int count) {
    const char* at = text.c_str();
    for (int i = 0; i < count; ++i) {
        char* end = nullptr;
        long value = std::strtol(at, &end, 10);
        if (end == at || value < -100000 || value > 100000)
            return false;
        values[i] = static_cast<int>(value);
        if (i + 1 < count) {
            if (*end != separator)
                return false;
            at = end + 1;
        } else if (*end != '\0') {
            return false;
        }
    }
    return true;
}

} // namespace

// Returns 0 for a complete clip, 1 when recording fails, and the result of usage for wrong
// wording. All words are checked before the source is opened or the output touched, so a mistyped
// option leaves an existing clip alone.
int RecordCommand(const std::vector<std::string>& args, int (*usage)(const char* problem)) {
    vp::RecorderSettings defaults;
    int fps = defaults.fps, seconds = defaults.time;
    int region[4] = {0, 0, 0, 0};
    bool wholeScreen = true;
    double widthMax = defaults.widthMax, heightMax = defaults.heightMax;
    std::string sign = defaults.sign, out;
    // The backend that suits the current desktop session, unless --backend replaces it below.
    vp::CaptureBackend backend =
        vp::DesktopSessionFor(vp::ProcessDesktopEnvironment(0, nullptr)).capture;
    bool pointer = false;
    for (size_t at = 0; at < args.size(); ++at) {
        const std::string& arg = args[at];
        const bool hasValue = at + 1 < args.size();
        if (arg == "--fps" && hasValue) {
            // With a count of 1 the separator is never used, and "5,6" fails because text follows
            // the number.
            if (!parseInts(args[++at], ',', &fps, 1) || fps < 1 || fps > 12)
                return usage("--fps takes a whole number from 1 to 12");
        } else if (arg == "--seconds" && hasValue) {
            if (!parseInts(args[++at], ',', &seconds, 1) || seconds < 1 || seconds > 60)
                return usage("--seconds takes a whole number from 1 to 60");
        } else if (arg == "--region" && hasValue) {
            if (!parseInts(args[++at], ',', region, 4) || region[2] <= 0 || region[3] <= 0)
                return usage("--region takes X,Y,W,H with a positive width and height");
            wholeScreen = false;
        } else if (arg == "--max" && hasValue) {
            int size[2] = {0, 0};
            if (!parseInts(args[++at], 'x', size, 2) || size[0] <= 0 || size[1] <= 0)
                return usage("--max takes WxH with a positive width and height");
            widthMax = size[0];
            heightMax = size[1];
        } else if (arg == "--backend" && hasValue) {
            const auto named = vp::CaptureBackendNamed(args[++at]);
            if (!named)
                return usage("--backend takes x11 or portal");
            backend = *named;
        } else if (arg == "--pointer") {
            pointer = true;
        } else if (arg == "--sign" && hasValue) {
            sign = args[++at];
        } else if (!arg.empty() && arg[0] == '-') {
            // Also catches a known option without its value, and any output name that begins with
            // a dash.
            return usage(("unknown option or missing value: " + arg).c_str());
        } else if (out.empty()) {
            out = arg;
        } else {
            return usage("record takes one output clip");
        }
    }
    if (out.empty())
        return usage("record needs an output clip");

#ifdef VP_RECORD_WATERMARK
    // The watermark's text needs Qt's font machinery, not a window: the offscreen platform does.
    // The portal's D-Bus calls run on the same application object.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication keeps referring to argc and argv, so these locals must live as long as it
    // does. The 0 passed to setenv keeps a platform the user has already chosen.
    int qtArgc = 1;
    char qtName[] = "vorplex-gif";
    char* qtArgv[] = {qtName, nullptr};
    QGuiApplication application(qtArgc, qtArgv);
#endif

    // The restore token is the program's own: a grant given to one is good for the other.
    vp::CaptureSourceOptions options;
    if (backend == vp::CaptureBackend::Portal) {
        options.tokenNotKept = [](const std::string& why) {
            std::fprintf(stderr,
                         "vorplex-gif: the screen-cast restore token cannot be kept (%s); the "
                         "desktop will ask again next time\n",
                         why.c_str());
        };
        // The program makes its data folder at its first start; the tool may well come first.
        std::string folderProblem;
        if (vp::CreateDataDirectory(folderProblem))
            options.tokenPath = vp::DataDirectoryPath() + "/" + vp::kScreenCastTokenFile;
        else
            options.tokenNotKept(folderProblem);
    }
    const vp::Rect wanted =
        wholeScreen ? vp::Rect{} : vp::Rect::fromSize(region[0], region[1], region[2], region[3]);
    // Opened here, whatever the backend: the recorded region is the one the source settles on
    // (the whole screen for none), and a source that cannot be had is reported before anything
    // is written.
    std::string error;
    // The test below relies on short-circuiting: open is not called when no source was made.
    std::unique_ptr<vp::CaptureSource> source = vp::MakeCaptureSource(backend, options, &error);
    if (source == nullptr ||
        !source->open({.region = wanted, .fps = fps, .pointer = pointer}, &error)) {
        std::fprintf(stderr, "vorplex-gif: %s\n", error.c_str());
        return 1;
    }

    std::error_code ignored;
    // Done only after the source has opened, so a refused capture leaves the earlier clip in
    // place. A missing file is no error here.
    std::filesystem::remove(out, ignored); // the clip is appended to: start from nothing
    vp::RecordingOrder order;
    order.fps = fps;
    order.lengthSeconds = seconds;
    order.sign = sign;
    // Must be read before start, which takes the source over.
    order.region = source->region();
    order.sourceOpened = true;
    order.pointer = pointer;
    order.clipPath = out;
    order.widthMax = widthMax;
    order.heightMax = heightMax;
#ifdef VP_RECORD_WATERMARK
    order.decorate = vp::MakeWatermark(sign);
#endif

    // Installed only now: until here Ctrl+C ends the process in the default way, and from here it
    // ends the recording early but in order.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    vp::RecordingRun run;
    if (run.start(order, std::move(source)) != vp::RecordingSession::StartResult::Started) {
        std::fprintf(stderr, "vorplex-gif: cannot start the recording\n");
        return 1;
    }
    // A steady clock keeps the length right when the system time is changed meanwhile.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The thread ends early by itself when the screen-cast stream stops or changes size.
    while (g_interrupted == 0 && std::chrono::steady_clock::now() < end &&
           !run.waitForThreadEnd(std::chrono::milliseconds(5))) {
    }
    // The handlers are still in place here, so another Ctrl+C only sets the flag again and does
    // not cut finish() short.
    const vp::RecordingOutcome outcome = run.finish();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    // A reference into run, valid only while run exists.
    const vp::FrameStore& store = run.store();

    const int frames = store.count.load();
    // file_size sets or clears the error code itself, so the test below does not see what remove
    // left in it.
    const auto bytes = std::filesystem::file_size(out, ignored);
    if (ignored) {
        std::fprintf(stderr, "vorplex-gif: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%d frames, %llu bytes\n", frames, static_cast<unsigned long long>(bytes));
    // Checked after the summary, so status 1 can follow a printed frame count.
    if (outcome.kind == vp::RecordingOutcome::Kind::Fault) {
        std::fprintf(stderr,
                     "vorplex-gif: %s could not take every frame (disk full?); it keeps the "
                     "frames written before\n",
                     out.c_str());
        return 1;
    }
    return 0;
}
