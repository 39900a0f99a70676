// Exporting a work to another format than the library's GIF: MP4 (H.264), WebM (VP9), animated
// WebP or APNG, below the work's size target, with the work's frames and their own delays. The
// frames come from the work's clip while it exists, else from its GIF, as a trim takes them.
// Windowless; runs on the calling thread (the conversion's worker in the program).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vp {

enum class ExportFormat { Gif, Mp4, WebM, WebP, Apng };

// "gif", "mp4", "webm", "webp", "apng": the command line's names.
std::string_view ExportFormatName(ExportFormat format);
std::optional<ExportFormat> ExportFormatNamed(std::string_view name);
// The file name's extension with its dot: ".gif", ".mp4", ".webm", ".webp", ".png".
std::string_view ExportExtension(ExportFormat format);

struct ExportJob {
    std::string clipPath; // the work's clip; used when it exists and holds frames, may be empty
    std::string gifPath;  // the work's GIF, the frames' source when there is no clip
    std::string outputPath;
    ExportFormat format = ExportFormat::Mp4;
    uint64_t limitBytes = uint64_t{1} << 20; // the file must stay below this
    uint8_t dither = 0;                      // for GIF, as the work's own conversion
    // Optional, only read: raised by the caller to stop between two steps (a frame, a pass).
    const std::atomic<uint8_t>* cancel = nullptr;
    // Optional: called on the calling thread with 0 … 100 as the export advances.
    std::function<void(int32_t percent)> onProgress;
};

struct ExportOutcome {
    std::string error; // empty on success; a sentence for the user (Chinese: see ExportTexts.h)
    bool cancelled = false;
    uint64_t fileBytes = 0;
    int32_t width = 0; // the picture size written
    int32_t height = 0;
    int32_t frames = 0;
    bool ok() const { return error.empty() && !cancelled; }
};

// Writes job.outputPath whole or not at all (an interrupted export leaves no partial file there).
ExportOutcome ExportWork(const ExportJob& job);

} // namespace vp
