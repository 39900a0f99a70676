// A clip file of any content: loaded, and every frame decoded both whole and into a buffer of
// frame 0's size, as the conversion does.
#include "fuzz/FuzzCheck.h"
#include "gifmaking/ClipFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vp::ClipFile clip;
    vp::LoadClipBytes(std::vector<uint8_t>(data, data + size), clip);

    size_t offset = 0;
    for (const vp::ClipFrame& frame : clip.frames) {
        // Records lie back to back inside the bytes.
        VP_FUZZ_CHECK(frame.dataOffset == offset + vp::kClipRecordHeadBytes);
        VP_FUZZ_CHECK(frame.dataOffset + frame.packedLength + 4 <= clip.bytes.size());
        VP_FUZZ_CHECK(frame.name.size() < vp::kClipNameBytes + 1);
        offset = frame.dataOffset + frame.packedLength + 4;
    }

    // The conversion decodes every frame at frame 0's size; a few pixels are enough to see
    // overruns.
    size_t capacity = 0;
    if (!clip.frames.empty() && clip.frames[0].width > 0 && clip.frames[0].height > 0)
        capacity = std::min<size_t>(
            size_t(clip.frames[0].width) * size_t(clip.frames[0].height) * 4, size_t{1} << 20);
    std::vector<uint8_t> into(capacity), scratch, pixels;
    for (int32_t i = 0; i < int32_t(clip.frames.size()); ++i) {
        const vp::ClipFrame& frame = clip.frames[size_t(i)];
        VP_FUZZ_CHECK(vp::DecodeFrame(clip, i, pixels));
        VP_FUZZ_CHECK(pixels.size() <= vp::MaxUnpackedBytes(frame.packedLength) * 2);
        if (frame.format == uint32_t(vp::ClipPixelFormat::Rgb15)) {
            VP_FUZZ_CHECK(pixels.size() % 4 == 0);
            for (size_t at = 3; at < pixels.size(); at += 4)
                VP_FUZZ_CHECK(pixels[at] == 0xFF);
        }
        bool damaged = false;
        int64_t written = vp::DecodeFrameInto(clip, i, into.data(), into.size(), scratch, &damaged);
        VP_FUZZ_CHECK(written >= 0 && size_t(written) <= into.size());
    }
    VP_FUZZ_CHECK(!vp::DecodeFrame(clip, int32_t(clip.frames.size()), pixels));
    VP_FUZZ_CHECK(!vp::DecodeFrame(clip, -1, pixels));
    return 0;
}
