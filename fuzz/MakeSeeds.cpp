// vp_fuzz_seeds OUT: writes the seed corpora of the fuzz targets into OUT/<target>/ with the
// program's own writers: clips and a thumbnail database with the clip writer, GIFs with the
// conversion (and copies of one spoilt as hostile or damaged files are), "Vorplex.ini" with the
// settings writer, and the other INI files and file lists as the program's server and installers
// give them.
#include "gifmaking/ClipFile.h"
#include "gifmaking/ConvertClip.h"
#include "gifmaking/ThumbnailIndex.h"
#include "settings/RecorderSettings.h"
#include "tests/gifmaking/GifBytes.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A picture that moves with `step`, so that consecutive frames differ in part.
std::vector<uint8_t> picture(int32_t width, int32_t height, int step) {
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* pixel = &pixels[(size_t(y) * width + x) * 4];
            const bool square = (x - step * 2) / 4 % 2 == 0 && y < height / 2;
            pixel[0] = uint8_t(x * 255 / std::max(width - 1, 1));
            pixel[1] = uint8_t(y * 255 / std::max(height - 1, 1));
            pixel[2] = square ? 250 : uint8_t(step * 40);
            pixel[3] = 255;
        }
    return pixels;
}

bool writeClip(const fs::path& path, int32_t width, int32_t height, int frames, int delayMs,
               vp::ClipPixelFormat format, const std::string& name = {}) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = true;
    for (int i = 0; i < frames && ok; ++i) {
        vp::FrameStore store(1);
        vp::FrameRecord& record = store.frames[0];
        record.name = name;
        record.width = width;
        record.height = height;
        record.delayMs = delayMs;
        record.pixels = picture(width, height, i);
        ok = vp::WriteFrameRecord(store, file, 0, format);
    }
    return std::fclose(file) == 0 && ok;
}

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    return bool(file);
}

bool convert(const fs::path& clipPath, const fs::path& gifPath, uint32_t boxWidth,
             uint32_t boxHeight, uint8_t dither) {
    vp::ClipFile clip;
    if (!vp::LoadClip(clipPath, clip))
        return false;
    std::atomic<uint8_t> done{0}, cancel{0}, written{0};
    std::atomic<float> progress{0};
    std::atomic<vp::ConversionStage> stage{vp::ConversionStage::None};
    vp::ConversionJob job;
    job.clip = &clip;
    job.outputPath = gifPath;
    job.done = &done;
    job.cancel = &cancel;
    job.written = &written;
    job.runProgress = &progress;
    job.runStage = &stage;
    job.dither = dither;
    job.targetWidth = boxWidth;
    job.targetHeight = boxHeight;
    vp::ConvertClip(job);
    return written == 1;
}

std::string readText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The conversion's GIF spoilt the ways browsers read anyway: an image of width or height 0, an
// image claiming 65535 x 65535 on its small screen (plain and interlaced), damaged image data,
// the last frame cut off, and every delay 0.
bool writeSpoiltGifs(const fs::path& whole, const fs::path& folder) {
    using namespace vp::testing;
    const std::string gif = readText(whole);
    const GifParts parts = FindGifParts(gif);
    if (parts.images.size() < 3 || parts.controls.empty())
        return false;
    auto spoilt = [&](const char* name, auto&& spoil) {
        std::string copy = gif;
        spoil(copy);
        return writeText(folder / name, copy);
    };
    const size_t second = parts.images[1];
    bool ok = spoilt("zero-width.gif",
                     [&](std::string& g) { PutGifWord(g, second + kGifImageWidthAt, 0); });
    ok = ok && spoilt("zero-height.gif",
                      [&](std::string& g) { PutGifWord(g, second + kGifImageHeightAt, 0); });
    ok = ok && spoilt("huge-image.gif", [&](std::string& g) {
             PutGifWord(g, second + kGifImageWidthAt, 65535);
             PutGifWord(g, second + kGifImageHeightAt, 65535);
         });
    ok = ok && spoilt("huge-interlaced.gif", [&](std::string& g) {
             PutGifWord(g, second + kGifImageWidthAt, 65535);
             PutGifWord(g, second + kGifImageHeightAt, 65535);
             g[second + 9] = char(uint8_t(g[second + 9]) | 0x40);
         });
    ok = ok && spoilt("damaged-data.gif", [&](std::string& g) {
             const size_t data = GifImageData(g, second);
             for (size_t i = data + 1; i < std::min(g.size(), data + 1 + uint8_t(g[data])); ++i)
                 g[i] = char(0xFF);
         });
    ok = ok && spoilt("cut-last.gif", [&](std::string& g) {
             const size_t data = GifImageData(g, parts.images.back());
             g.resize(data + (g.size() - data) / 2);
         });
    ok = ok && spoilt("zero-delays.gif", [&](std::string& g) {
             for (size_t control : parts.controls)
                 PutGifWord(g, control + kGifControlDelayAt, 0);
         });
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vp_fuzz_seeds OUT\n");
        return 2;
    }
    const fs::path out = argv[1];
    for (const char* target : {"clip", "thumbnails", "ini", "gif", "convert"})
        fs::create_directories(out / target);
    bool ok = true;

    // Clips as a recording writes them, a 32-bit one, and one cut short in its last record.
    ok = ok && writeClip(out / "convert/one.clip", 4, 3, 1, 125, vp::ClipPixelFormat::Rgb15);
    ok = ok && writeClip(out / "convert/three.clip", 24, 16, 3, 83, vp::ClipPixelFormat::Rgb15);
    ok = ok && writeClip(out / "convert/wide.clip", 64, 8, 5, 1000, vp::ClipPixelFormat::Rgb15);
    ok = ok && writeClip(out / "convert/bgra.clip", 8, 8, 2, 100, vp::ClipPixelFormat::Bgra32);
    for (const auto& entry : fs::directory_iterator(out / "convert"))
        fs::copy_file(entry.path(), out / "clip" / entry.path().filename());
    ok = ok && writeClip(out / "clip/large.clip", 48, 32, 4, 83, vp::ClipPixelFormat::Rgb15);
    {
        std::vector<uint8_t> bytes;
        ok = ok && vp::ReadClipBytes(out / "clip/large.clip", bytes);
        bytes.resize(bytes.size() - 17);
        ok = ok && writeText(out / "clip/cut.clip", std::string(bytes.begin(), bytes.end()));
    }

    // A thumbnail database as the recording toolbar grows it, a name repeated.
    vp::ThumbnailIndex index;
    index.dbPath = out / "thumbnails/thumbnail.db";
    const char* names[] = {"2026.12.15.13.20.01", "2026.12.15.13.21.30", "2026.12.15.13.20.01"};
    for (int i = 0; i < 3; ++i)
        ok = ok && vp::AddThumbnail(index, names[i], 20 + i, 12, picture(20 + i, 12, i));

    // GIFs as the conversion writes them: as recorded, shrunk, dithered.
    ok = ok && convert(out / "convert/three.clip", out / "gif/three.gif", 0, 0, 0);
    ok = ok && convert(out / "convert/wide.clip", out / "gif/wide-box.gif", 32, 32, 0);
    ok = ok && convert(out / "convert/bgra.clip", out / "gif/bgra-dither.gif", 0, 0, 1);
    ok = ok && convert(out / "convert/one.clip", out / "gif/one.gif", 0, 0, 0);
    ok = ok && writeSpoiltGifs(out / "gif/three.gif", out / "gif");

    // The three INI files: the settings as written at exit, the others as installed.
    vp::RecorderSettings settings;
    ok = ok && vp::SaveSettings(out / "ini/Vorplex.ini", settings);
    settings.fps = 12;
    settings.time = 60;
    settings.sign = "录屏^水印";
    settings.dither = true;
    settings.hotkey = vp::HotkeySpec{.ctrl = 1, .alt = 0, .shift = 1, .key = vp::kKeyF9};
    ok = ok && vp::SaveSettings(out / "ini/Vorplex-changed.ini", settings);
    ok = ok && writeText(out / "ini/Game.ini",
                         "[main]\nalias=Vorplex\n[launcher]\nurl=http://127.0.0.1:8080/launch.htm\n"
                         "[tieba]\ntitle=论坛\nbuttonbitmap=tieba.png\n"
                         "url=https://tieba.example.org/f?kw=vorplex\n");
    ok = ok && writeText(out / "ini/Config.ini", "[main]\r\ndomain = update.example.org:8080\r\n");
    ok = ok && writeText(out / "ini/Config-https.ini", "[MAIN]\ndomain=https://127.0.0.1:443\n");

    if (!ok) {
        std::fprintf(stderr, "vp_fuzz_seeds: could not write every seed into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
