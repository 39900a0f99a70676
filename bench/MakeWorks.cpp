// Fills a data folder with works for the program benchmarks: N GIFs of 200 x 113 (10 frames) and
// their thumbnails in the database, as recordings leave them.
//   vp_bench_make_works FOLDER N
#include "gifmaking/GifWriter.h"
#include "gifmaking/ThumbnailIndex.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Writes each work as a GIF file and then adds its thumbnail under the same name, stopping with 1
// at the first failure. A wrong number of arguments gives 2.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vp_bench_make_works FOLDER N\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    std::filesystem::current_path(argv[1]);
    std::filesystem::create_directories("gif");
    std::filesystem::create_directories("movies");
    vp::ThumbnailIndex index;
    // Text that is not a number counts as 0, which makes the folders and no works.
    const int count = std::atoi(argv[2]);
    for (int i = 0; i < count; ++i) {
        char name[32];
        // The number is written as a time of day: 3725 becomes 01.02.05. Names repeat after 86,400
        // works.
        std::snprintf(name, sizeof name, "2014.01.01.%02d.%02d.%02d", i / 3600 % 24, i / 60 % 60,
                      i % 60);
        vp::GifImages gif;
        gif.width = 200;
        gif.height = 113;
        // Channels wrap at 256: entry 100 becomes 100, 200, 44.
        for (int c = 0; c < 256; ++c)
            for (int k = 0; k < 3; ++k)
                gif.palette[c][k] = static_cast<uint8_t>(c * (k + 1));
        for (int f = 0; f < 10; ++f) {
            vp::GifImage image;
            image.delayCs = 10;
            image.indexes.resize(200 * 113);
            // The pattern shifts by 7 per frame, so every pixel changes, and by 1 per work, so
            // neighbouring works differ.
            for (size_t p = 0; p < image.indexes.size(); ++p)
                image.indexes[p] = static_cast<uint8_t>((p + f * 7 + i) % 251);
            gif.images.push_back(std::move(image));
        }
        std::FILE* file = std::fopen((std::string("gif/") + name + ".gif").c_str(), "wb");
        // Closing is checked too, since buffered data may fail to be written only then.
        if (file == nullptr || !vp::WriteGif(gif, file, nullptr, nullptr, 1) ||
            std::fclose(file) != 0)
            return 1;
        std::vector<uint8_t> pixels(200 * 113 * 4);
        for (size_t p = 0; p < pixels.size(); ++p)
            pixels[p] = static_cast<uint8_t>(p * 31 + i);
        if (!vp::AddThumbnail(index, name, 200, 113, pixels))
            return 1;
    }
    return 0;
}
