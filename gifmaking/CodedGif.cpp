/*
 * Serialises frames that are already compressed. WriteCodedGif wraps writeCodedGif, which checks
 * the screen size, writes the block from headerBytes once, then the 18 bytes of frameHead and the
 * stored data for each frame, and last the trailer. Everything goes in order to the caller's open
 * file, which is not closed or rewound here, so a false return can leave part of a GIF in it.
 * CodedGifBytes adds up the same pieces and has to change together with them.
 */
#include "gifmaking/CodedGif.h"

#include "gifmaking/GifImages.h"
#include "gifmaking/RunSignals.h"

#include <cstring>

namespace vp {

namespace {

// GIF numbers are 16 bits, low byte first: 500 (0x01F4) becomes F4 01.
void putU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

std::vector<uint8_t> headerBytes(const CodedGif& gif) {
    std::vector<uint8_t> out;
    const char* signature = "GIF89a";
    out.insert(out.end(), signature, signature + 6);
    putU16(out, uint32_t(gif.width));
    putU16(out, uint32_t(gif.height));
    out.push_back(0xF7); // a global table of 256 colours, 8 bits of colour resolution
    out.push_back(0);    // background index
    out.push_back(0);    // no aspect ratio
    // Entries are held blue first, but a GIF table wants red first. All 256 are written, used or
    // not, because the flags byte above promises that many.
    for (const auto& colour : gif.palette) {
        out.push_back(colour[2]);
        out.push_back(colour[1]);
        out.push_back(colour[0]);
    }
    // The loop count near the end is 0, which players take as repeating without end.
    static const uint8_t kLoop[] = {0x21, 0xFF, 11,  'N', 'E', 'T', 'S', 'C', 'A', 'P',
                                    'E',  '2',  '.', '0', 3,   1,   0,   0,   0};
    out.insert(out.end(), kLoop, kLoop + sizeof kLoop);
    return out;
}

// The graphic control extension and the image descriptor of one frame.
void frameHead(const CodedFrame& frame, uint8_t (&head)[18]) {
    // The disposal method sits in bits 2 to 4 and the transparency flag in bit 0. The earlier
    // picture has to stay on the screen, since a frame's transparent pixels and the area outside
    // its rectangle show it.
    const uint8_t packed = static_cast<uint8_t>((kDisposalNone << 2) | (frame.transparent ? 1 : 0));
    const uint8_t bytes[18] = {0x21,
                               0xF9,
                               4,
                               packed,
                               static_cast<uint8_t>(frame.delayCs),
                               static_cast<uint8_t>(frame.delayCs >> 8),
                               static_cast<uint8_t>(frame.transparent ? frame.transparentIndex : 0),
                               0,
                               0x2C,
                               static_cast<uint8_t>(frame.left),
                               static_cast<uint8_t>(frame.left >> 8),
                               static_cast<uint8_t>(frame.top),
                               static_cast<uint8_t>(frame.top >> 8),
                               static_cast<uint8_t>(frame.width),
                               static_cast<uint8_t>(frame.width >> 8),
                               static_cast<uint8_t>(frame.height),
                               static_cast<uint8_t>(frame.height >> 8),
                               0};
    std::memcpy(head, bytes, sizeof head);
}

bool writeCodedGif(const CodedGif& gif, std::FILE* file, std::atomic<float>* progress,
                   const std::atomic<uint8_t>* cancel) {
    // The screen fields hold 16 bits each. Refusing here, before the first write, leaves the file
    // untouched.
    if (gif.width <= 0 || gif.height <= 0 || gif.width > 65535 || gif.height > 65535 ||
        gif.frames.empty())
        return false;
    const std::vector<uint8_t> header = headerBytes(gif);
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size();
    const size_t count = gif.frames.size();
    for (size_t i = 0; ok && i < count; ++i) {
        if (cancelled(cancel))
            return false;
        const CodedFrame& frame = gif.frames[i];
        uint8_t head[18];
        frameHead(frame, head);
        // A frame without data would leave an image descriptor with nothing behind it, so it fails
        // the run before its head is written.
        ok = !frame.data.empty() && std::fwrite(head, 1, sizeof head, file) == sizeof head &&
             std::fwrite(frame.data.data(), 1, frame.data.size(), file) == frame.data.size();
        setProgress(progress, float(i + 1) / float(count));
    }
    // The flush brings out write errors that buffering has hidden so far, such as a full disk.
    return ok && std::fputc(0x3B, file) != EOF && std::fflush(file) == 0;
}

} // namespace

uint64_t CodedGifBytes(const CodedGif& gif) {
    // Signature, screen descriptor, palette, loop extension and trailer make 801 bytes. Two frames
    // with 100 and 50 bytes of data add 118 and 68, giving 987.
    uint64_t bytes = 6 + 7 + 256 * 3 + 19 + 1;
    for (const CodedFrame& frame : gif.frames)
        bytes += 18 + frame.data.size();
    return bytes;
}

bool WriteCodedGif(const CodedGif& gif, std::FILE* file, std::atomic<float>* progress,
                   const std::atomic<uint8_t>* cancel) {
    try {
        return writeCodedGif(gif, file, progress, cancel);
    } catch (...) {
        return false; // the header could not be made
    }
}

} // namespace vp
