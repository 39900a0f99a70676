/*
 * Turns the words after an export command into one job, runs it and reports the outcome.
 * AsksForExport is a quick look at the words that tells an export from an ordinary GIF conversion.
 * ExportCommand reads options and paths in any order: wording problems go to the caller's usage
 * function, whose result is returned, while a failed export goes through fail. The summary is
 * printed to stdout; progress and errors go to stderr.
 */
#include "tools/vorplex-gif/Export.h"

#include "gifmaking/ExportWork.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kBadInput = 1;
constexpr int kMaxMega = 100;

int fail(const std::string& message) {
    std::fprintf(stderr, "vorplex-gif: %s\n", message.c_str());
    return kBadInput;
}

// strtol would accept leading blanks and a sign, so the first character must be a digit. "12x"
// fails because parsing stops at the x. On failure mega stays unchanged.
bool parseMega(const std::string& text, uint32_t& mega) {
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < 1 || parsed > kMaxMega)
        return false;
    mega = static_cast<uint32_t>(parsed);
    return true;
}

} // namespace

// The first --format that has a value decides; a --format as the last word gives false.
bool AsksForExport(const std::vector<std::string>& args) {
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--format")
            return args[i + 1] != "gif";
    return false;
}

int ExportCommand(const std::vector<std::string>& args, ExportInput input,
                  int (*usage)(const char* problem)) {
    vp::ExportJob job;
    bool formatGiven = false;
    std::vector<std::string> paths;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--format" && hasValue) {
            const std::optional<vp::ExportFormat> format = vp::ExportFormatNamed(args[++i]);
            if (!format)
                return usage(
                    ("--format takes gif, mp4, webm, webp or apng, not '" + args[i] + "'").c_str());
            job.format = *format;
            formatGiven = true;
        } else if (arg == "--mega" && hasValue) {
            uint32_t mega = 1;
            if (!parseMega(args[++i], mega))
                return usage(
                    ("--mega takes a whole number from 1 to 100, not '" + args[i] + "'").c_str());
            // Mebibytes to bytes: 8 becomes 8388608.
            job.limitBytes = uint64_t{mega} << 20;
        } else if (arg == "--dither") {
            job.dither = 1;
        } else if (arg.rfind("--", 0) == 0) {
            // A known option that is the last word also lands here, because hasValue is false for
            // it.
            return usage(("unknown option or missing value: " + arg).c_str());
        } else {
            paths.push_back(arg);
        }
    }
    if (!formatGiven)
        return usage("--format is needed: gif, mp4, webm, webp or apng");
    if (paths.size() != 2)
        return usage(input == ExportInput::Clip ? "convert needs a clip and an output file"
                                                : "export needs a GIF and an output file");
    (input == ExportInput::Clip ? job.clipPath : job.gifPath) = paths[0];
    job.outputPath = paths[1];

    const bool terminal = isatty(STDERR_FILENO) != 0;
    // The escape sequence rewrites one terminal line, so redirected output gets no progress.
    if (terminal)
        job.onProgress = [](int32_t percent) { std::fprintf(stderr, "\r\033[K%3d%%", percent); };
    const vp::ExportOutcome outcome = vp::ExportWork(job);
    if (terminal)
        std::fputs("\r\033[K", stderr);
    if (!outcome.ok())
        return fail(paths[0] + ": " + outcome.error);
    std::printf("%s %dx%d, %d frames, %llu bytes\n",
                std::string(vp::ExportFormatName(job.format)).c_str(), outcome.width,
                outcome.height, outcome.frames, static_cast<unsigned long long>(outcome.fileBytes));
    return 0;
}
