/*
 * Turns a finished MP4, WebM, APNG, WebP or GIF into one ReadBack, so that a test can compare any
 * of them in the same way. Each reader walks its file's frames in order, notes when each one
 * starts, and sets ok only if at least one frame came out. A file that cannot be opened leaves ok
 * false. Only the FFmpeg reader fills pixelFormat.
 */
#include "tests/gifmaking/ExportReadBack.h"

#include "tests/gifmaking/TestFrames.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}
#include <webp/demux.h>

#include <fstream>
#include <iterator>

namespace vp::testing {

ReadBack ReadWithFfmpeg(const std::string& path) {
    ReadBack read;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return read;
    AVCodecContext* context = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const AVCodec* codec = nullptr;
    // Without stream information the index is -1, which skips the decoding but still reaches the
    // clean-up at the end.
    const int index = avformat_find_stream_info(format, nullptr) < 0
                          ? -1
                          : av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index >= 0 && codec != nullptr && (context = avcodec_alloc_context3(codec)) != nullptr &&
        avcodec_parameters_to_context(context, format->streams[index]->codecpar) >= 0 &&
        avcodec_open2(context, codec, nullptr) >= 0) {
        read.codec = codec->name;
        const AVRational base = format->streams[index]->time_base;
        // One packet may yield no frame or several, so this drains whatever the decoder has ready.
        // Timestamps count in units of the stream's time base: 2000 at 1/16000 becomes 2000 * 1000
        // * 1 / 16000 = 125 ms.
        auto take = [&] {
            while (avcodec_receive_frame(context, frame) >= 0) {
                read.width = frame->width;
                read.height = frame->height;
                const char* layout = av_get_pix_fmt_name(AVPixelFormat(frame->format));
                read.pixelFormat = layout != nullptr ? layout : "";
                read.startsMs.push_back(double(frame->best_effort_timestamp) * 1000.0 * base.num /
                                        base.den);
                av_frame_unref(frame);
            }
        };
        bool failed = false;
        while (!failed && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index)
                failed = avcodec_send_packet(context, packet) < 0;
            av_packet_unref(packet);
            take();
        }
        // A null packet marks the end of the input, so the decoder hands out the frames it still
        // holds back; without it the last ones could be missing.
        avcodec_send_packet(context, nullptr);
        take();
        read.ok = !failed && !read.startsMs.empty();
        // FFmpeg gives this duration in microseconds: 1580000 becomes 1580 ms. An unknown duration
        // is negative and leaves endMs at 0.
        if (format->duration > 0)
            read.endMs = double(format->duration) / 1000.0;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return read;
}

ReadBack ReadWebp(const std::string& path) {
    ReadBack read;
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    // This only points into bytes, which must stay alive and unchanged until the decoder is
    // deleted.
    WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return read;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr)
        return read;
    WebPAnimInfo info;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        read.width = int32_t(info.canvas_width);
        read.height = int32_t(info.canvas_height);
        read.codec = "webp";
        // The decoder gives each frame's end; a frame starts where the one before it ended.
        double start = 0;
        bool failed = false;
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            // The decoder owns this buffer, so it is not freed here.
            uint8_t* pixels = nullptr;
            int end = 0;
            if (!WebPAnimDecoderGetNext(decoder, &pixels, &end)) {
                failed = true;
                break;
            }
            read.startsMs.push_back(start);
            start = end;
        }
        read.endMs = start;
        read.ok = !failed && !read.startsMs.empty();
    }
    WebPAnimDecoderDelete(decoder);
    return read;
}

ReadBack ReadGifTimes(const std::string& path) {
    ReadBack read;
    const GifDump dump = readGif(path);
    read.ok = dump.ok && !dump.images.empty();
    read.width = dump.width;
    read.height = dump.height;
    read.codec = "gif";
    double at = 0;
    for (const GifDump::Image& image : dump.images) {
        read.startsMs.push_back(at);
        // A hundredth of a second is 10 ms, so a delay of 13 moves the next start on by 130.
        at += image.delayCs * 10.0;
    }
    read.endMs = at;
    return read;
}

} // namespace vp::testing
