// The pictures an animated WebP shows at a fixed rate, for comparing it with its source frames in
// ffmpeg (whose WebP decoder plays no animation): one raw RGBA picture per tick of 1/FPS s, the
// frame on screen at that moment, on standard output.
//   vp_bench_webp_frames --size IN.webp       prints WxH
//   vp_bench_webp_frames IN.webp FPS COUNT    writes COUNT pictures
#include <webp/demux.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv) {
    const bool sizeOnly = argc == 3 && std::strcmp(argv[1], "--size") == 0;
    if (!sizeOnly && argc != 4) {
        std::fputs("usage: vp_bench_webp_frames --size IN.webp | IN.webp FPS COUNT\n", stderr);
        return 2;
    }
    std::ifstream file(sizeOnly ? argv[2] : argv[1], std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    WebPAnimDecoderOptionsInit(&options);
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    WebPAnimInfo info;
    if (decoder == nullptr || !WebPAnimDecoderGetInfo(decoder, &info)) {
        std::fputs("vp_bench_webp_frames: not an animated WebP\n", stderr);
        return 1;
    }
    if (sizeOnly) {
        std::printf("%ux%u\n", info.canvas_width, info.canvas_height);
        return 0;
    }
    const double fps = std::atof(argv[2]);
    const long count = std::atol(argv[3]);
    const size_t pictureBytes = size_t(info.canvas_width) * info.canvas_height * 4;
    std::vector<uint8_t> shown(pictureBytes, 0);
    uint8_t* next = nullptr;
    int nextEndMs = 0;
    bool more = WebPAnimDecoderGetNext(decoder, &next, &nextEndMs) != 0;
    if (more)
        std::memcpy(shown.data(), next, pictureBytes);
    for (long tick = 0; tick < count; ++tick) {
        const double atMs = tick * 1000.0 / fps;
        // A frame ends at nextEndMs; past it the following frame is on screen.
        while (more && atMs >= nextEndMs && WebPAnimDecoderHasMoreFrames(decoder)) {
            more = WebPAnimDecoderGetNext(decoder, &next, &nextEndMs) != 0;
            if (more)
                std::memcpy(shown.data(), next, pictureBytes);
        }
        std::fwrite(shown.data(), 1, pictureBytes, stdout);
    }
    WebPAnimDecoderDelete(decoder);
    return 0;
}
