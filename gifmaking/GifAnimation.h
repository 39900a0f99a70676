// A GIF file opened for display: its frame count, delays and size, and its frames composed as a
// viewer shows them (transparency and disposal honoured) as 32-bit bottom-up pixels. Frames are
// decoded one after the other from the file's bytes with at most two canvases; asking for the
// last frame again costs nothing, an earlier one starts again from frame 0. Damage is read as a
// browser reads it: it ends the frame it is in, a frame cut off is shown as far as it goes, and
// an image far larger than the screen costs no more than a few screens. Owned and used by one
// thread (a library tile).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vp {

class GifDecoder;

struct GifAnimation {
    GifAnimation();
    ~GifAnimation();
    GifAnimation(GifAnimation&&) noexcept;
    GifAnimation& operator=(GifAnimation&&) noexcept;

    std::string path;
    int32_t frameCount = 0;
    std::vector<int32_t> delays; // milliseconds per frame as played; empty when the file gives none
    int32_t firstDelay = 0;      // milliseconds
    int32_t width = 0;           // the logical screen
    int32_t height = 0;
    float fittedWidth = 0; // the size fitted into the box given to LoadGif
    float fittedHeight = 0;
    std::unique_ptr<GifDecoder> decoder;
};

// The delay a player waits on a frame when the file gives none.
inline constexpr int32_t kDefaultGifDelayMs = 83;

// Opens the file and reads its frame count and delays (when every frame waits 0, each is played
// at 100 ms, as browsers play it). The box (left, top, right, bottom) is what
// the size is fitted into; an all-zero box keeps the size. False, leaving the animation empty, for
// a file that cannot be read, is not a GIF or has no frame.
bool LoadGif(const std::string& path, float left, float top, float right, float bottom,
             GifAnimation& animation);
// The same over the file's bytes already in memory (the path stays empty). A logical screen
// larger than 3840 x 2160 pixels is refused, which bounds what playing the GIF can hold.
bool LoadGifBytes(std::vector<uint8_t> bytes, float left, float top, float right, float bottom,
                  GifAnimation& animation);

// Frame `index` as a viewer shows it: width x height x 4 bytes (blue, green, red, alpha 0 where
// nothing was drawn, 255 elsewhere), bottom row first. A damaged frame shows the rows decoded
// before the damage; a frame that cannot be reached at all shows the frame before it. False for
// an index out of range.
bool RenderGifFrame(GifAnimation& animation, int32_t index, std::vector<uint8_t>& pixels);

// How many frames RenderGifFrame has decoded since LoadGif, and how many pixels of image data,
// for tests and benchmarks.
int64_t DecodedFrameCount(const GifAnimation& animation);
int64_t DecodedPixelCount(const GifAnimation& animation);

// The sum of the delays in milliseconds.
int64_t TotalDuration(const GifAnimation& animation);

// The delay of frame `index`, kDefaultGifDelayMs when the file gives no delays.
int32_t FrameDelayMs(const GifAnimation& animation, int32_t index);
// Every frame's FrameDelayMs, first frame first.
std::vector<int32_t> FrameDelaysMs(const GifAnimation& animation);

// Frees the decoder and clears every field.
void ReleaseGif(GifAnimation& animation);

} // namespace vp
