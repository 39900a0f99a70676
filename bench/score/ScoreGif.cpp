// Scores a GIF against the 24-bit frames it was made from, as a chat shows it: every GIF frame is
// composited on the logical screen (transparency and disposal honoured), source and GIF frames
// are both scaled to 960 x 540 luma by the same bicubic scaler, and each source frame is compared
// with the GIF frame on screen at its time. SSIM (8 x 8 windows on a 4-pixel grid) and PSNR are
// taken over the picture above the bottom band where the program's GIFs draw their playback bar
// (five lines of the GIF's own height, scaled, plus the scaler's reach): one rule for every tool's
// GIF, whether it has the bar or not.
//   vp_bench_score_gif [--fps N] [--frames] OUT.gif FRAMEDIR
// FRAMEDIR holds 00001.png, 00002.png, ... shown N (default 10) per second. Prints
//   ssim S psnr P frames F gif WxH band B
// and with --frames one line per source frame before it: "frame I gif K ssim S psnr P".
#include <gif_lib.h>
#include <png.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kViewWidth = 960, kViewHeight = 540;
constexpr int kBarLines = 5;    // of the GIF's own frame
constexpr int kScalerReach = 2; // bicubic taps reach two lines beyond the bar when enlarging

struct GifView {
    int64_t startMs = 0;
    std::vector<uint8_t> luma; // kViewWidth x kViewHeight
};

struct GifPictures {
    int width = 0, height = 0;
    std::vector<GifView> views;
};

// One libswscale context per thread and source size: RGB24 of any size to 960 x 540 luma.
class LumaScaler {
public:
    ~LumaScaler() { sws_freeContext(m_context); }
    bool scale(const uint8_t* rgb, int width, int height, std::vector<uint8_t>& luma) {
        m_context = sws_getCachedContext(m_context, width, height, AV_PIX_FMT_RGB24, kViewWidth,
                                         kViewHeight, AV_PIX_FMT_GRAY8, SWS_BICUBIC, nullptr,
                                         nullptr, nullptr);
        if (m_context == nullptr)
            return false;
        luma.resize(size_t{kViewWidth} * kViewHeight);
        const uint8_t* source[4] = {rgb, nullptr, nullptr, nullptr};
        const int sourceStride[4] = {width * 3, 0, 0, 0};
        uint8_t* target[4] = {luma.data(), nullptr, nullptr, nullptr};
        const int targetStride[4] = {kViewWidth, 0, 0, 0};
        return sws_scale(m_context, source, sourceStride, 0, height, target, targetStride) ==
               kViewHeight;
    }

private:
    SwsContext* m_context = nullptr;
};

void fillRect(std::vector<uint8_t>& canvas, int canvasWidth, int canvasHeight, int left, int top,
              int width, int height, const uint8_t rgb[3]) {
    for (int y = std::max(top, 0); y < std::min(top + height, canvasHeight); ++y)
        for (int x = std::max(left, 0); x < std::min(left + width, canvasWidth); ++x)
            std::memcpy(&canvas[(size_t(y) * canvasWidth + x) * 3], rgb, 3);
}

// Decodes the GIF frame by frame, composites each on the screen and keeps its scaled luma.
bool readGif(const std::string& path, GifPictures& pictures, std::string& error) {
    int status = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &status);
    if (gif == nullptr) {
        error = GifErrorString(status);
        return false;
    }
    const int width = gif->SWidth, height = gif->SHeight;
    pictures.width = width;
    pictures.height = height;
    // Where a frame leaves the screen empty a chat shows its own background; black here, for
    // every tool alike.
    const uint8_t background[3] = {0, 0, 0};
    std::vector<uint8_t> canvas(size_t(width) * height * 3, 0), saved, line;
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    int64_t clockMs = 0;
    LumaScaler scaler;
    bool ok = true;
    GifRecordType record = UNDEFINED_RECORD_TYPE;
    while (ok && record != TERMINATE_RECORD_TYPE) {
        if (DGifGetRecordType(gif, &record) == GIF_ERROR) {
            ok = false;
            break;
        }
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            ok = DGifGetExtension(gif, &code, &block) == GIF_OK;
            if (ok && code == GRAPHICS_EXT_FUNC_CODE && block != nullptr)
                DGifExtensionToGCB(block[0], block + 1, &control);
            while (ok && block != nullptr)
                ok = DGifGetExtensionNext(gif, &block) == GIF_OK;
        } else if (record == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                ok = false;
                break;
            }
            const GifImageDesc desc = gif->Image;
            const ColorMapObject* colours = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
            if (colours == nullptr || desc.Width <= 0 || desc.Height <= 0) {
                ok = false;
                break;
            }
            if (control.DisposalMode == DISPOSE_PREVIOUS)
                saved = canvas;
            line.resize(size_t(desc.Width));
            std::vector<int> rows; // the order the lines arrive in
            if (desc.Interlace) {
                const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
                for (int pass = 0; pass < 4; ++pass)
                    for (int y = starts[pass]; y < desc.Height; y += steps[pass])
                        rows.push_back(y);
            } else {
                for (int y = 0; y < desc.Height; ++y)
                    rows.push_back(y);
            }
            for (int row : rows) {
                if (DGifGetLine(gif, line.data(), desc.Width) == GIF_ERROR) {
                    ok = false;
                    break;
                }
                const int y = desc.Top + row;
                if (y < 0 || y >= height)
                    continue;
                for (int x = 0; x < desc.Width; ++x) {
                    const int index = line[size_t(x)];
                    const int screenX = desc.Left + x;
                    if (index == control.TransparentColor || screenX < 0 || screenX >= width ||
                        index >= colours->ColorCount)
                        continue;
                    const GifColorType c = colours->Colors[index];
                    uint8_t* pixel = &canvas[(size_t(y) * width + screenX) * 3];
                    pixel[0] = c.Red;
                    pixel[1] = c.Green;
                    pixel[2] = c.Blue;
                }
            }
            if (!ok)
                break;
            GifView view;
            view.startMs = clockMs;
            if (!scaler.scale(canvas.data(), width, height, view.luma)) {
                error = "cannot scale";
                DGifCloseFile(gif, &status);
                return false;
            }
            pictures.views.push_back(std::move(view));
            clockMs += int64_t{control.DelayTime} * 10;
            if (control.DisposalMode == DISPOSE_BACKGROUND)
                fillRect(canvas, width, height, desc.Left, desc.Top, desc.Width, desc.Height,
                         background);
            else if (control.DisposalMode == DISPOSE_PREVIOUS && !saved.empty())
                canvas.swap(saved);
            control = GraphicsControlBlock{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
        }
    }
    if (!ok)
        error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &status);
    if (ok && pictures.views.empty()) {
        error = "no frames";
        ok = false;
    }
    return ok;
}

bool readPng(const std::string& path, std::vector<uint8_t>& rgb, int& width, int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    const bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

// Mean SSIM of two luma planes over their top `rows` lines, on 8 x 8 windows placed every four
// pixels, from sums over 4 x 4 blocks.
double ssim(const uint8_t* a, const uint8_t* b, int rows) {
    const int blocksX = kViewWidth / 4, blocksY = rows / 4;
    struct Sums {
        int64_t a = 0, b = 0, squares = 0, product = 0;
    };
    std::vector<Sums> blocks(size_t(blocksX) * blocksY);
    for (int by = 0; by < blocksY; ++by)
        for (int bx = 0; bx < blocksX; ++bx) {
            Sums& s = blocks[size_t(by) * blocksX + bx];
            for (int y = by * 4; y < by * 4 + 4; ++y)
                for (int x = bx * 4; x < bx * 4 + 4; ++x) {
                    const int p = a[size_t(y) * kViewWidth + x], q = b[size_t(y) * kViewWidth + x];
                    s.a += p;
                    s.b += q;
                    s.squares += p * p + q * q;
                    s.product += p * q;
                }
        }
    const double c1 = .01 * .01 * 255 * 255 * 64, c2 = .03 * .03 * 255 * 255 * 64 * 63;
    double total = 0;
    int64_t windows = 0;
    for (int by = 0; by + 1 < blocksY; ++by)
        for (int bx = 0; bx + 1 < blocksX; ++bx) {
            Sums w;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const Sums& s = blocks[size_t(by + dy) * blocksX + bx + dx];
                    w.a += s.a;
                    w.b += s.b;
                    w.squares += s.squares;
                    w.product += s.product;
                }
            const double variances = double(w.squares * 64 - w.a * w.a - w.b * w.b);
            const double covariance = double(w.product * 64 - w.a * w.b);
            total += (2.0 * double(w.a * w.b) + c1) * (2 * covariance + c2) /
                     ((double(w.a * w.a + w.b * w.b) + c1) * (variances + c2));
            ++windows;
        }
    return windows > 0 ? total / double(windows) : 1;
}

double meanSquaredError(const uint8_t* a, const uint8_t* b, int rows) {
    int64_t sum = 0;
    for (size_t i = 0; i < size_t(kViewWidth) * rows; ++i) {
        const int d = a[i] - b[i];
        sum += d * d;
    }
    return double(sum) / (double(kViewWidth) * rows);
}

double psnrOf(double mse) {
    return mse <= 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

int usage() {
    std::fprintf(stderr, "usage: vp_bench_score_gif [--fps N] [--frames] OUT.gif FRAMEDIR\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    int fps = 10;
    bool perFrame = false;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--fps" && i + 1 < argc)
            fps = std::atoi(argv[++i]);
        else if (arg == "--frames")
            perFrame = true;
        else if (arg.rfind("--", 0) == 0)
            return usage();
        else
            paths.push_back(arg);
    }
    if (paths.size() != 2 || fps < 1)
        return usage();

    GifPictures gif;
    std::string error;
    if (!readGif(paths[0], gif, error)) {
        std::fprintf(stderr, "%s: %s\n", paths[0].c_str(), error.c_str());
        return 1;
    }
    int sourceCount = 0;
    auto sourcePath = [&](int index) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d.png", index + 1);
        return (std::filesystem::path(paths[1]) / name).string();
    };
    while (std::filesystem::exists(sourcePath(sourceCount)))
        ++sourceCount;
    if (sourceCount == 0) {
        std::fprintf(stderr, "%s: no frames 00001.png ...\n", paths[1].c_str());
        return 1;
    }

    const int band =
        (kBarLines * kViewHeight + gif.height - 1) / std::max(gif.height, 1) + kScalerReach;
    const int rows = kViewHeight - band;
    std::vector<double> ssims(size_t(sourceCount), 0), errors(size_t(sourceCount), 0);
    std::vector<int> shown(size_t(sourceCount), 0);
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 6);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&] {
            LumaScaler scaler;
            std::vector<uint8_t> rgb, luma;
            for (int i = next++; i < sourceCount && !failed; i = next++) {
                int width = 0, height = 0;
                if (!readPng(sourcePath(i), rgb, width, height) ||
                    !scaler.scale(rgb.data(), width, height, luma)) {
                    failed = true;
                    break;
                }
                // The GIF frame on screen when the source frame was: the last one started.
                const int64_t atMs = int64_t{i} * 1000 / fps;
                const auto after = std::upper_bound(
                    gif.views.begin(), gif.views.end(), atMs,
                    [](int64_t t, const GifView& view) { return t < view.startMs; });
                const size_t k = size_t(std::max<ptrdiff_t>(after - gif.views.begin() - 1, 0));
                shown[size_t(i)] = static_cast<int>(k);
                ssims[size_t(i)] = ssim(luma.data(), gif.views[k].luma.data(), rows);
                errors[size_t(i)] = meanSquaredError(luma.data(), gif.views[k].luma.data(), rows);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    if (failed) {
        std::fprintf(stderr, "%s: cannot read the source frames\n", paths[1].c_str());
        return 1;
    }
    double ssimSum = 0, errorSum = 0;
    for (int i = 0; i < sourceCount; ++i) {
        if (perFrame)
            std::printf("frame %d gif %d ssim %.6f psnr %.3f\n", i, shown[size_t(i)],
                        ssims[size_t(i)], psnrOf(errors[size_t(i)]));
        ssimSum += ssims[size_t(i)];
        errorSum += errors[size_t(i)];
    }
    std::printf("ssim %.6f psnr %.3f frames %d gif %dx%d band %d\n", ssimSum / sourceCount,
                psnrOf(errorSum / sourceCount), sourceCount, gif.width, gif.height, band);
    return 0;
}
