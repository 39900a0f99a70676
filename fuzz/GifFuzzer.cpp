// A GIF of any content, as a tile plays a work of "gif/": loaded with a tile's box, every frame
// rendered in order (each one renders, damaged or not, and costs no more than a few screens),
// the first and the last again, and the total duration taken.
#include "fuzz/FuzzCheck.h"
#include "gifmaking/GifAnimation.h"

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vp::GifAnimation animation;
    if (!vp::LoadGifBytes(std::vector<uint8_t>(data, data + size), 0, 0, 200, 120, animation))
        return 0;
    VP_FUZZ_CHECK(animation.frameCount > 0);
    VP_FUZZ_CHECK(animation.width > 0 && animation.height > 0);
    VP_FUZZ_CHECK(animation.delays.empty() ||
                  animation.delays.size() == size_t(animation.frameCount));
    VP_FUZZ_CHECK(animation.fittedWidth <= 200.5f && animation.fittedHeight <= 120.5f);

    const size_t canvasBytes = size_t(animation.width) * size_t(animation.height) * 4;
    std::vector<uint8_t> pixels;
    auto render = [&](int32_t index) {
        VP_FUZZ_CHECK(vp::RenderGifFrame(animation, index, pixels));
        VP_FUZZ_CHECK(pixels.size() == canvasBytes);
    };
    const int64_t frameBudget =
        std::max<int64_t>(4 * int64_t(animation.width) * animation.height, int64_t{1} << 20);
    for (int32_t i = 0; i < animation.frameCount; ++i)
        render(i);
    VP_FUZZ_CHECK(vp::DecodedFrameCount(animation) == animation.frameCount);
    VP_FUZZ_CHECK(vp::DecodedPixelCount(animation) <= frameBudget * animation.frameCount);
    render(0);
    render(animation.frameCount - 1);
    VP_FUZZ_CHECK(!vp::RenderGifFrame(animation, animation.frameCount, pixels));
    VP_FUZZ_CHECK(vp::TotalDuration(animation) >= 0);
    vp::FrameDelayMs(animation, animation.frameCount - 1);
    return 0;
}
