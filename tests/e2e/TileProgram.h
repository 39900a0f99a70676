// A test of the program driven through the library's top tile: where that tile lies on the
// session's screen, the program's shown windows, the tile's menu opened with real input, and a
// work written as a GIF of flat frames. The program is killed if a test leaves it running.
#pragma once

#include "gifmaking/GifWriter.h"
#include "tests/e2e/ProgramFixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

namespace vp::e2e {

// The middle of the library's top tile (see the works test).
constexpr int kTopTileX = kScreenWidth - 250 + 2 + 100;
constexpr int kTopTileY = 100 + 60 + 31 + 2 + 60;

class TileProgramFixture : public ProgramFixture {
protected:
    ~TileProgramFixture() override {
        if (process.running()) {
            process.signal(SIGKILL);
            process.wait();
        }
    }
    // The first viewable window of the program that is wanted.
    std::optional<WindowState> shown(const std::function<bool(const WindowState&)>& wanted) {
        for (const WindowState& w : x.windowsOf(process.pid()))
            if (w.viewable && wanted(w))
                return w;
        return std::nullopt;
    }
    // Right-clicks the top tile and waits for its menu, which opens at the pointer.
    void openTopTileMenu() {
        const std::string tile = std::to_string(kTopTileX) + " " + std::to_string(kTopTileY);
        ASSERT_TRUE(x.xdotool("mousemove " + tile + " click 3"));
        ASSERT_TRUE(WaitFor([&] {
            return shown([](const WindowState& w) {
                       return w.rect != kPanel && w.rect.left >= kTopTileX - 2 &&
                              w.rect.left <= kTopTileX && w.rect.top >= kTopTileY - 2 &&
                              w.rect.top <= kTopTileY;
                   })
                .has_value();
        })) << "no menu";
    }
};

// A GIF of `frames` frames of width x height, frame f one flat colour (0xRRGGBB) of its own and
// 0.1 s long; false when it cannot be written.
inline bool WriteFlatFramesGif(const std::filesystem::path& path, int width, int height, int frames,
                               const std::function<uint32_t(int)>& colourOf) {
    GifImages gif;
    gif.width = width;
    gif.height = height;
    for (int f = 0; f < frames; ++f) {
        const uint32_t colour = colourOf(f);
        gif.palette[f][0] = uint8_t(colour); // blue, green, red
        gif.palette[f][1] = uint8_t(colour >> 8);
        gif.palette[f][2] = uint8_t(colour >> 16);
        GifImage image;
        image.delayCs = 10;
        image.indexes.assign(size_t(gif.width) * size_t(gif.height), uint8_t(f));
        gif.images.push_back(std::move(image));
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = WriteGif(gif, file, nullptr, nullptr, 1);
    return std::fclose(file) == 0 && written;
}

} // namespace vp::e2e
