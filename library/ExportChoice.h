// What the export window lets the user choose for a work: the format, from a fixed row, and the
// size target in whole megabytes, from a row of common limits or typed; and the size of a file
// as the tile's line after an export shows it. Windowless, any thread.
#pragma once

#include "gifmaking/ExportWork.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vp {

struct ExportChoice {
    ExportFormat format = ExportFormat::Mp4;
    int32_t megabytes = 1;
};

struct ExportFormatButton {
    ExportFormat format;
    const char* label; // the format's own name, the same in every language
};

// The formats the window offers, in the order of its row.
inline constexpr std::array<ExportFormatButton, 4> kExportFormatButtons{{
    {ExportFormat::Mp4, "MP4"},
    {ExportFormat::WebM, "WebM"},
    {ExportFormat::WebP, "WebP"},
    {ExportFormat::Apng, "APNG"},
}};

// The limits people meet most: the GIF's three, Discord's and GitHub's 10 MB, and 25 MB.
inline constexpr std::array<int32_t, 5> kExportMegabyteButtons{1, 2, 3, 10, 25};

// The label of a format as the window and the status line show it.
const char* ExportFormatLabel(ExportFormat format);

// A typed size target: a whole number from 1 to kMostMegabytes, spaces around it allowed;
// nullopt for anything else.
std::optional<int32_t> ParseExportMegabytes(std::string_view text);

// "640K" below a tenth of a megabyte, else megabytes with one decimal: "0.9M", "24.6M".
std::string ExportSizeText(uint64_t fileBytes);

} // namespace vp
