// Writes the benchmark corpus: for each named scene, OUT/<name>.clip (15-bit records, as a
// recording leaves them, through the program's own clip writer) and OUT/<name>/frames/00001.png
// ... (the same frames in 24-bit colour, lossless, for the other tools and the scorer). The same
// build on the same fonts writes the same bytes every time.
//   vp_bench_make_corpus [--threads N] OUT [code|desktop|typing|video|mix ...]
#include "bench/corpus/CorpusPainting.h"
#include "bench/corpus/Scene.h"

#include "gifmaking/ClipFile.h"
#include "gifmaking/FrameStore.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vp::corpus;

// Paints frames [first, first + count) on `threads` threads, saves their PNG files and returns
// the pictures in order for the clip writer.
bool paintBatch(const Scene& scene, int first, int count, int threads,
                const std::filesystem::path& frames, std::vector<QImage>& pictures) {
    pictures.assign(static_cast<size_t>(count), QImage());
    std::vector<char> saved(static_cast<size_t>(count), 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            for (int i = t; i < count; i += threads) {
                QImage picture(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
                scene.paint(picture, first + i);
                char name[16];
                std::snprintf(name, sizeof name, "%05d.png", first + i + 1);
                saved[static_cast<size_t>(i)] =
                    picture.save(QString::fromStdString((frames / name).string()), "PNG", 60);
                pictures[static_cast<size_t>(i)] = std::move(picture);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    for (char ok : saved)
        if (ok == 0)
            return false;
    return true;
}

bool writeRecord(std::FILE* clip, const QImage& picture) {
    vp::FrameStore store(1);
    vp::FrameRecord& record = store.frames[0];
    record.width = kScreenWidth;
    record.height = kScreenHeight;
    record.delayMs = 1000 / kFramesPerSecond;
    // Clips hold their rows from the bottom up; RGB32 is blue, green, red, 0xFF in memory.
    record.pixels.resize(size_t{kScreenWidth} * kScreenHeight * 4);
    const size_t rowBytes = size_t{kScreenWidth} * 4;
    for (int y = 0; y < kScreenHeight; ++y)
        std::memcpy(record.pixels.data() + static_cast<size_t>(kScreenHeight - 1 - y) * rowBytes,
                    picture.constScanLine(y), rowBytes);
    return vp::WriteFrameRecord(store, clip, 0, vp::ClipPixelFormat::Rgb15);
}

int makeOne(const std::string& name, const std::filesystem::path& out, int threads) {
    const std::unique_ptr<Scene> scene = MakeScene(name);
    if (!scene) {
        std::fprintf(stderr, "unknown scene %s (code, desktop, typing, video, mix)\n",
                     name.c_str());
        return 2;
    }
    const std::filesystem::path frames = out / name / "frames";
    std::filesystem::remove_all(frames);
    std::filesystem::create_directories(frames);
    const std::string clipPath = (out / (name + ".clip")).string();
    std::FILE* clip = std::fopen(clipPath.c_str(), "wb");
    if (clip == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", clipPath.c_str());
        return 1;
    }
    const int batch = threads * 2;
    for (int first = 0; first < scene->frameCount(); first += batch) {
        const int count = std::min(batch, scene->frameCount() - first);
        std::vector<QImage> pictures;
        bool ok = paintBatch(*scene, first, count, threads, frames, pictures);
        for (const QImage& picture : pictures)
            ok = ok && writeRecord(clip, picture);
        if (!ok) {
            std::fclose(clip);
            std::fprintf(stderr, "cannot write the frames of %s\n", name.c_str());
            return 1;
        }
    }
    if (std::fclose(clip) != 0)
        return 1;
    std::printf("%s: %d frames\n", name.c_str(), scene->frameCount());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    int threads = 6;
    int at = 1;
    if (argc > 2 && std::strcmp(argv[1], "--threads") == 0) {
        threads = std::max(1, std::atoi(argv[2]));
        at = 3;
    }
    if (at >= argc) {
        std::fprintf(stderr, "usage: vp_bench_make_corpus [--threads N] OUT "
                             "[code|desktop|typing|video|mix ...]\n");
        return 2;
    }
    // Pictures only: no window system needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QString missing;
    if (!LoadCorpusFonts(missing)) {
        std::fprintf(stderr, "font missing: %s\n", missing.toUtf8().constData());
        return 1;
    }
    const std::filesystem::path out = argv[at++];
    std::vector<std::string> names(argv + at, argv + argc);
    if (names.empty())
        names = {"code", "desktop", "typing", "video", "mix"};
    for (const std::string& name : names)
        if (const int status = makeOne(name, out, threads); status != 0)
            return status;
    return 0;
}
