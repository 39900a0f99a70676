// vorplex-gif: the GIF engine on the command line. Packs pictures into a clip, converts a clip
// into a GIF below a size target exactly as a library tile does, and describes clips, thumbnail
// databases and GIFs. Exit status 0 on success, 1 for bad input, 2 for bad usage.

#include "gifmaking/ClipDamage.h"
#include "gifmaking/ClipFile.h"
#include "gifmaking/GifAnimation.h"
#include "gifmaking/SizeTargeting.h"
#include "tools/vorplex-gif/Export.h"
#include "tools/vorplex-gif/PngFrame.h"
#include "tools/vorplex-gif/Record.h"
#include "tools/vorplex-gif/Trim.h"
#include "tools/vorplex-gif/Usage.h"

#include "VorplexVersion.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBadInput = 1;
constexpr int kBadUsage = 2;

// Returns the bad-usage status so that callers can write `return usage(...)`. A null problem
// prints the help text alone, as when the program is started without arguments. Its signature is
// also the callback type that the record, trim and export commands take.
int usage(const char* problem) {
    if (problem != nullptr)
        std::fprintf(stderr, "vorplex-gif: %s\n", problem);
    std::fputs(vp::UsageText(vp::TerminalLanguage(vp::MessagesLocaleName())), stderr);
    return kBadUsage;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "vorplex-gif: %s\n", message.c_str());
    return kBadInput;
}

// Atomic, so that damage can be counted from whichever thread is reading records.
std::atomic<int> g_damagedRecords{0};

// The kind of damage is dropped, since the warning gives only a number.
void countDamage(vp::ClipDamage) {
    ++g_damagedRecords;
}

// Call it once reading is over, or the count may be short. It only warns and leaves the exit
// status alone.
void reportDamage() {
    if (g_damagedRecords > 0)
        std::fprintf(stderr, "vorplex-gif: warning: %d damaged record(s) read\n",
                     g_damagedRecords.load());
}

// Accepts decimal text from low to high with nothing after it. The range is tested on the long
// before the cast, so a number too big for int is refused rather than cut down. value is set only
// on success, which keeps the caller's default otherwise.
bool parseNumber(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Reads, checks and writes one picture at a time, so the pixels of a long clip are never all in
// memory together.
int pack(const std::vector<std::string>& args) {
    int fps = 8;
    size_t at = 0;
    // Options count only before the output path: the first argument without "--" ends this loop,
    // and everything after it is the clip and its pictures.
    while (at < args.size() && args[at].rfind("--", 0) == 0) {
        if (args[at] == "--fps" && at + 1 < args.size()) {
            if (!parseNumber(args[at + 1].c_str(), 1, 12, fps))
                return usage("--fps takes a whole number from 1 to 12");
            at += 2;
        } else {
            return usage(("unknown option " + args[at]).c_str());
        }
    }
    if (args.size() - at < 2)
        return usage("pack needs an output clip and at least one picture");
    const std::string output = args[at++];
    std::FILE* file = std::fopen(output.c_str(), "wb");
    if (file == nullptr)
        return fail("cannot write " + output + ": " + std::strerror(errno));
    // Every failure while the clip is open goes through here, so that no half-written clip is left
    // behind. The file is closed before it is removed.
    auto abandon = [&](const std::string& message) {
        std::fclose(file);
        std::remove(output.c_str());
        return fail(message);
    };
    int32_t width = 0, height = 0;
    for (size_t i = at; i < args.size(); ++i) {
        vp::PngFrame frame;
        std::string error;
        if (!vp::ReadPngFrame(args[i], frame, error))
            return abandon(args[i] + ": " + error);
        // The first picture sets the size that every later one has to match.
        if (i == at) {
            width = frame.width;
            height = frame.height;
        } else if (frame.width != width || frame.height != height) {
            return abandon(args[i] + ": " + std::to_string(frame.width) + "x" +
                           std::to_string(frame.height) + " differs from the first picture's " +
                           std::to_string(width) + "x" + std::to_string(height));
        }
        // A fresh store of one frame per picture, which is why the record is always written from
        // index 0.
        vp::FrameStore store(1);
        vp::FrameRecord& record = store.frames[0];
        record.width = frame.width;
        record.height = frame.height;
        // Integer division drops the fraction: 8 frames per second give 125 ms, 12 give 83 ms.
        record.delayMs = 1000 / fps;
        record.pixels = std::move(frame.pixels);
        if (!vp::WriteFrameRecord(store, file, 0, vp::ClipPixelFormat::Rgb15))
            return abandon("cannot write " + output);
    }
    // Buffered data may reach the disk only now, so a full disk can first show as a failed close.
    if (std::fclose(file) != 0) {
        std::remove(output.c_str());
        return fail("cannot write " + output);
    }
    return 0;
}

const char* stageText(vp::ConversionStage stage) {
    switch (stage) {
    case vp::ConversionStage::PrepareFrames:
        return "视频生成";
    case vp::ConversionStage::MatchColours:
        return "最优色彩匹配";
    case vp::ConversionStage::Minimise:
        return "压缩到最小";
    case vp::ConversionStage::SaveGif:
        return "保存GIF文件";
    default:
        return "";
    }
}

// The conversion runs on a worker thread while the main thread polls it and does all the printing.
// The two share the atomics and the locked list of lines, and the verdict is read after the join.
int convert(const std::vector<std::string>& args) {
    if (AsksForExport(args))
        return ExportCommand(args, ExportInput::Clip, usage);
    int mega = 1;
    bool dither = false, deleteClip = false, best = false;
    std::vector<std::string> paths;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--mega" && i + 1 < args.size()) {
            if (!parseNumber(args[++i].c_str(), 1, 3, mega))
                return usage("--mega takes 1, 2 or 3");
        } else if (args[i] == "--dither") {
            dither = true;
        } else if (args[i] == "--best") {
            best = true;
        } else if (args[i] == "--delete-clip") {
            deleteClip = true;
        } else if (args[i] == "--format" && i + 1 < args.size()) {
            ++i; // gif: the ordinary conversion
        } else if (args[i].rfind("--", 0) == 0) {
            return usage(("unknown option " + args[i]).c_str());
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() != 2)
        return usage("convert needs a clip and an output GIF");

    vp::ClipFile clip;
    if (!vp::LoadClip(paths[0], clip))
        return fail("cannot read " + paths[0]);
    if (clip.frames.empty())
        return fail(paths[0] + " holds no frames");

    // The job keeps the addresses of these and of the clip, so they must outlive the worker, which
    // is joined before the function returns. This command leaves cancel at 0.
    std::atomic<uint8_t> done{0}, cancel{0}, written{0}, finished{0};
    std::atomic<float> progress{0};
    std::atomic<vp::ConversionStage> stage{vp::ConversionStage::None};
    vp::ConversionJob job;
    job.clip = &clip;
    job.outputPath = paths[1];
    job.done = &done;
    job.cancel = &cancel;
    job.written = &written;
    job.dither = dither ? 1 : 0;
    job.best = best;
    job.runProgress = &progress;
    job.runStage = &stage;

    std::mutex lock;
    std::vector<std::string> lines; // finished runs, printed by the main thread
    // Needs no lock: the worker writes it and the main thread reads it only after join.
    vp::SizeVerdict verdict = vp::SizeVerdict::Unmeasurable;
    std::thread worker([&] {
        verdict = vp::ConvertToSize(
            job, vp::SizeLimitBytes(static_cast<uint32_t>(mega)), deleteClip,
            [&](const vp::SizeRun& run) {
                char line[160];
                std::snprintf(line, sizeof line, "run %d: box %ux%u -> %llu bytes in %.0f ms",
                              run.index, run.boxWidth, run.boxHeight,
                              static_cast<unsigned long long>(run.fileBytes), run.elapsedMs);
                std::lock_guard<std::mutex> guard(lock);
                lines.emplace_back(line);
            });
        // Set last, once the verdict is stored and the run lines are queued, since it ends the
        // polling loop.
        finished = 1;
    });

    // The progress line uses carriage returns and an erase sequence, which would only clutter a
    // redirected log.
    const bool terminal = isatty(STDERR_FILENO) != 0;
    // Erases the progress line before printing finished runs, as both usually share one screen and
    // would otherwise run together. It holds the lock that the worker needs to add a line.
    auto flushLines = [&] {
        std::lock_guard<std::mutex> guard(lock);
        if (!lines.empty() && terminal)
            std::fputs("\r\033[K", stderr);
        for (const std::string& line : lines)
            std::printf("%s\n", line.c_str());
        lines.clear();
        std::fflush(stdout);
    };
    while (finished == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        flushLines();
        // finished is read again because the worker may have ended since the loop test, and a new
        // progress line would then be pointless.
        if (terminal && finished == 0)
            std::fprintf(stderr, "\r\033[K%s %3.0f%%", stageText(stage.load()),
                         100.0 * progress.load());
    }
    worker.join();
    // Picks up runs that were added after the loop's last flush.
    flushLines();
    if (terminal)
        std::fputs("\r\033[K", stderr);
    reportDamage();

    switch (verdict) {
    case vp::SizeVerdict::Finished:
        return 0;
    case vp::SizeVerdict::TooSmall:
        return fail("the GIF cannot be made smaller than the target");
    default:
        return fail("the GIF could not be written to " + paths[1]);
    }
}

// Judges by the first four bytes, so the file's extension plays no part. A shorter file fails the
// read and counts as no GIF.
bool isGif(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char signature[4] = {};
    file.read(signature, 4);
    return file && std::memcmp(signature, "GIF8", 4) == 0;
}

// Tries the GIF signature first and treats any other file as a clip or thumbnail database.
int info(const std::vector<std::string>& args) {
    if (args.size() != 1)
        return usage("info needs one file");
    if (args[0].starts_with("-"))
        return usage(("unknown option " + args[0]).c_str());
    const std::string& path = args[0];
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return fail("cannot read " + path);
    if (isGif(path)) {
        vp::GifAnimation animation;
        if (!vp::LoadGif(path, 0, 0, 0, 0, animation))
            return fail(path + " is not a readable GIF");
        std::printf("frames %d %dx%d %lld\n", animation.frameCount, animation.width,
                    animation.height, static_cast<long long>(vp::TotalDuration(animation)));
        for (int32_t i = 0; i < animation.frameCount; ++i)
            std::printf("%d %d\n", i, vp::FrameDelayMs(animation, i));
        return 0;
    }
    vp::ClipFile clip;
    // Any other file would load as a clip with no frame: saying nothing would look like success.
    if (!vp::LoadClip(path, clip) || clip.frames.empty())
        return fail(path + " is not a GIF, nor a clip with frames");
    for (size_t i = 0; i < clip.frames.size(); ++i) {
        const vp::ClipFrame& frame = clip.frames[i];
        // The "-" for an empty name keeps seven space-separated fields on the line, so a script
        // reading by position is not thrown off.
        std::printf("%zu %s %dx%d %d %u %u %u\n", i, frame.name.empty() ? "-" : frame.name.c_str(),
                    frame.width, frame.height, frame.duration, frame.format, frame.rawLength,
                    frame.packedLength);
    }
    reportDamage();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return usage(nullptr);
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(vp::UsageText(vp::TerminalLanguage(vp::MessagesLocaleName())), stdout);
        return 0;
    }
    if (command == "--version") {
        std::printf("vorplex-gif %s\n", VP_VERSION);
        return 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    // Installed before any command runs, so that damage met in the very first record is counted
    // too.
    vp::SetClipDamageHandler(countDamage);
    if (command == "pack")
        return pack(args);
    if (command == "convert")
        return convert(args);
    if (command == "info")
        return info(args);
    if (command == "record")
        return RecordCommand(args, usage);
    if (command == "trim")
        return TrimCommand(args, usage);
    if (command == "export")
        return ExportCommand(args, ExportInput::Gif, usage);
    return usage(("unknown command " + command).c_str());
}
