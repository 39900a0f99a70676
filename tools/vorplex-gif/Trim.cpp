/*
 * Turns the command's arguments into one trim job, checks the input file and leaves the cutting
 * and converting to vp::TrimWork. Options and the two paths may come in any order: text starting
 * with "--" is taken as an option and the rest is collected as paths. A bad value or file ends in
 * fail with status 1, while a malformed command line goes through the caller's usage callback. Run
 * lines and the closing summary go to standard output, errors to standard error.
 */
#include "tools/vorplex-gif/Trim.h"

#include "gifmaking/TrimWork.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr int kBadInput = 1;

// The largest size target the program's settings offer.
constexpr int64_t kMostMegabytes = 100;

int fail(const std::string& message) {
    std::fprintf(stderr, "vorplex-gif: %s\n", message.c_str());
    return kBadInput;
}

// A whole number of milliseconds from 0; the text must hold nothing else.
bool parseMs(const std::string& text, int64_t& value) {
    // strtoll would skip leading spaces and accept a sign, so the first character has to be a
    // digit: " 5", "+5" and "-5" are all refused.
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // errno catches a number too large for long long, and *end catches trailing text such as
    // "12ms". On failure value keeps what it held.
    if (errno != 0 || *end != '\0')
        return false;
    value = parsed;
    return true;
}

// "A-B", both whole milliseconds.
bool parseSpan(const std::string& text, vp::MsSpan& span) {
    // Splits at the first dash, so "500-1200" gives 500 and 1200, while "-5-10" fails on its empty
    // first half.
    const size_t dash = text.find('-');
    return dash != std::string::npos && parseMs(text.substr(0, dash), span.from) &&
           parseMs(text.substr(dash + 1), span.to);
}

bool startsLikeGif(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char signature[4] = {};
    // A file shorter than four bytes puts the stream in a failed state, which the return below
    // reads as not a GIF.
    file.read(signature, 4);
    return file && std::string(signature, 4) == "GIF8";
}

} // namespace

int TrimCommand(const std::vector<std::string>& args, int (*usage)(const char* problem)) {
    vp::TrimJob job;
    job.request.toMs = vp::kWorkEndMs;
    std::vector<std::string> paths;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if ((arg == "--from" || arg == "--to") && hasValue) {
            int64_t& value = arg == "--from" ? job.request.fromMs : job.request.toMs;
            if (!parseMs(args[++i], value))
                return fail(arg + " takes a whole number of milliseconds, not '" + args[i] + "'");
        } else if (arg == "--drop" && hasValue) {
            vp::MsSpan span;
            if (!parseSpan(args[++i], span))
                return fail("--drop takes A-B in whole milliseconds, not '" + args[i] + "'");
            job.request.drops.push_back(span);
        } else if (arg == "--mega" && hasValue) {
            const std::string& text = args[++i];
            int64_t megabytes = 0;
            if (!parseMs(text, megabytes) || megabytes < 1 || megabytes > kMostMegabytes)
                return fail("--mega takes a whole number of MB from 1 to 100, not '" + text + "'");
            job.megabytes = static_cast<uint32_t>(megabytes);
        } else if (arg == "--clip" && hasValue) {
            job.clipPath = args[++i];
        } else if (arg == "--dither") {
            job.dither = 1;
        } else if (arg == "--best") {
            job.best = true;
        } else if (arg.rfind("--", 0) == 0) {
            // An option that needs a value but stands last on the line also ends up here, since
            // its own branch requires hasValue.
            return usage(("unknown option or missing value: " + arg).c_str());
        } else {
            paths.push_back(arg);
        }
    }
    if (paths.size() != 2)
        return usage("trim needs a GIF and an output GIF");
    job.gifPath = paths[0];
    job.outputPath = paths[1];

    std::error_code error;
    // With the error_code overload a missing or unreadable clip gives false instead of an
    // exception, and the GIF is then checked and used instead.
    const bool clipUsable =
        !job.clipPath.empty() && std::filesystem::is_regular_file(job.clipPath, error);
    if (!clipUsable) {
        if (!std::filesystem::is_regular_file(job.gifPath, error))
            return fail("cannot read " + job.gifPath);
        if (!startsLikeGif(job.gifPath))
            return fail(job.gifPath + " is not a GIF");
    }
    vp::TrimOutcome outcome = vp::TrimWork(job, [](const vp::SizeRun& run) {
        std::printf("run %d: box %ux%u -> %llu bytes in %.0f ms\n", run.index, run.boxWidth,
                    run.boxHeight, static_cast<unsigned long long>(run.fileBytes), run.elapsedMs);
        // Flushed per run so that progress shows at once even when standard output is a pipe.
        std::fflush(stdout);
    });
    if (!outcome.ok())
        return fail(outcome.error);
    int64_t duration = 0;
    for (const vp::KeptFrame& frame : outcome.kept)
        duration += frame.delayMs;
    std::printf("kept %zu frames, %lld ms, from the %s\n", outcome.kept.size(),
                static_cast<long long>(duration), outcome.fromClip ? "clip" : "GIF");
    return 0;
}
