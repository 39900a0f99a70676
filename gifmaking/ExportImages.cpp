/*
 * Encodes a sequence of timed frames into one WebP or APNG held in memory, and repeats the encode
 * at other picture sizes until the planner stops asking for more. ExportImages runs the loop: the
 * planner names a box, the box becomes a width and height, an encoder fills `bytes`, and the
 * measured size and time go back to the planner. Both encoders follow one contract: `error` is set
 * on entry and cleared only at the very end. The output file is replaced after the loop, so a
 * failed or cancelled encode never reaches it.
 */
#include "gifmaking/ExportImages.h"

#include "gifmaking/ConvertClip.h"
#include "gifmaking/ExportProgress.h"
#include "gifmaking/ExportTexts.h"
#include "gifmaking/SizePlanner.h"
#include "platform/ReplaceFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>

namespace vp {

namespace {

constexpr AVRational kMillisecond{1, 1000};

// A null flag means the job cannot be cancelled. The encoders poll this before each frame, so a
// raised flag takes effect at the next frame boundary.
bool cancelRaised(const ExportJob& job) {
    return job.cancel != nullptr && job.cancel->load() != 0;
}

// A growing buffer that FFmpeg's muxer writes and seeks in: the APNG muxer goes back to its
// head to write the frame count once it knows it.
struct MemoryOutput {
    std::vector<uint8_t>* bytes = nullptr;
    // Never past the end of `bytes`: seek refuses such a target, so a write cannot leave a gap.
    size_t at = 0;

    // Overwrites from `at` and grows only past the end: with 100 bytes held and `at` at 8, four
    // bytes replace 8 to 11 and the size stays 100.
    static int write(void* opaque, uint8_t* data, int length) {
        auto* self = static_cast<MemoryOutput*>(opaque);
        // FFmpeg's C code calls this, so a failed allocation has to go back as an error code and
        // not as an exception.
        try {
            if (self->at + size_t(length) > self->bytes->size())
                self->bytes->resize(self->at + size_t(length));
        } catch (const std::bad_alloc&) {
            return AVERROR(ENOMEM);
        }
        std::memcpy(self->bytes->data() + self->at, data, size_t(length));
        self->at += size_t(length);
        return length;
    }
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<MemoryOutput*>(opaque);
        const int64_t size = static_cast<int64_t>(self->bytes->size());
        // AVSEEK_SIZE only asks for the length; the position must stay where it is.
        if ((whence & AVSEEK_SIZE) != 0)
            return size;
        int64_t to = offset;
        // The mask drops FFmpeg's extra flag bits and leaves SEEK_SET, SEEK_CUR or SEEK_END;
        // SEEK_SET uses the offset as it came.
        if ((whence & 3) == SEEK_CUR)
            to += static_cast<int64_t>(self->at);
        else if ((whence & 3) == SEEK_END)
            to += size;
        if (to < 0 || to > size)
            return AVERROR(EINVAL);
        self->at = static_cast<size_t>(to);
        return to;
    }
};

// Owns the FFmpeg objects of one APNG encode. All pointers start null, so a return at any step
// frees just what exists by then.
struct ApngWriter {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* context = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVStream* stream = nullptr;
    ~ApngWriter() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&context);
        // FFmpeg may replace the I/O buffer, so the one `io` holds now is freed, not the pointer
        // first allocated. Nothing is flushed here: EncodeApng's `output`, which the callbacks
        // use, is destroyed before the writer.
        if (io != nullptr) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        avformat_free_context(format);
    }
    // Writes out packets until the encoder wants another frame (EAGAIN) or has been emptied (EOF);
    // both count as success.
    bool drain(const ExportFrames& frames) {
        for (;;) {
            const int got = avcodec_receive_packet(context, packet);
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            const std::vector<int64_t>& starts = frames.startsMs;
            // `startsMs` ends with the end time of the last frame, which the search leaves out so
            // that `at + 1` exists. With starts 0, 40, 120, 200 a packet at 40 lasts 120 - 40 = 80
            // ms. This has to come before the rescale, while pts is still in milliseconds.
            auto at = std::lower_bound(starts.begin(), starts.end() - 1, packet->pts);
            if (at != starts.end() - 1 && *at == packet->pts)
                packet->duration = *(at + 1) - *at;
            // The muxer may pick its own time base when the header is written, so the stream's
            // current one is used.
            av_packet_rescale_ts(packet, kMillisecond, stream->time_base);
            packet->stream_index = stream->index;
            if (av_write_frame(format, packet) < 0)
                return false;
            av_packet_unref(packet);
        }
    }
};

struct WebpEncoderFree {
    void operator()(WebPAnimEncoder* encoder) const { WebPAnimEncoderDelete(encoder); }
};

} // namespace

bool EncodeWebp(const ExportJob& job, const ExportFrames& frames, int32_t width, int32_t height,
                const std::function<void(double)>& onFrame, std::vector<uint8_t>& bytes,
                std::string& error, bool& cancelled) {
    bytes.clear();
    cancelled = false;
    // Set before any work, so that a bare `return false` below already carries a message;
    // cancelling and unreadable frames replace it.
    error = ExportText(ExportTextId::EncodeFailed, "WebP");
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config))
        return false;
    options.anim_params.loop_count = 0; // forever, as a GIF plays
    config.quality = kWebpQuality;
    config.method = 4;
    std::unique_ptr<WebPAnimEncoder, WebpEncoderFree> encoder(
        WebPAnimEncoderNew(width, height, &options));
    if (!encoder)
        return false;
    // Zeroed at the start, so the destructor can run on every return.
    struct Picture {
        WebPPicture picture{};
        ~Picture() { WebPPictureFree(&picture); }
    } picture;
    if (!WebPPictureInit(&picture.picture))
        return false;
    picture.picture.width = width;
    picture.picture.height = height;
    // Makes the import fill ARGB samples instead of converting the frame to YUV.
    picture.picture.use_argb = 1;
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    ExportPictures pictures(frames, width, height, AV_PIX_FMT_RGB24);
    uint8_t* const planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {width * 3, 0, 0, 0};
    const int32_t count = frames.count();
    for (int32_t i = 0; i < count; ++i) {
        if (cancelRaised(job)) {
            cancelled = true;
            error = ExportText(ExportTextId::Cancelled);
            return false;
        }
        if (!pictures.picture(i, planes, strides)) {
            error = ExportText(ExportTextId::Unreadable);
            return false;
        }
        // Only start times are passed; the encoder takes a frame's delay from the timestamp of the
        // next call.
        if (!WebPPictureImportRGB(&picture.picture, rgb.data(), width * 3) ||
            !WebPAnimEncoderAdd(encoder.get(), &picture.picture,
                                static_cast<int>(frames.startsMs[size_t(i)]), &config))
            return false;
        onFrame(double(i + 1) / double(count));
    }
    // The end time gives the last frame its delay.
    if (!WebPAnimEncoderAdd(encoder.get(), nullptr, static_cast<int>(frames.durationMs()), nullptr))
        return false;
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(encoder.get(), &data))
        return false;
    // The assembled data belongs to this function, so it is released both after the copy and when
    // the copy runs out of memory.
    try {
        bytes.assign(data.bytes, data.bytes + data.size);
    } catch (const std::bad_alloc&) {
        WebPDataClear(&data);
        return false;
    }
    WebPDataClear(&data);
    error.clear();
    return true;
}

bool EncodeApng(const ExportJob& job, const ExportFrames& frames, int32_t width, int32_t height,
                const std::function<void(double)>& onFrame, std::vector<uint8_t>& bytes,
                std::string& error, bool& cancelled) {
    bytes.clear();
    cancelled = false;
    error = ExportText(ExportTextId::EncodeFailed, "APNG");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_APNG);
    if (codec == nullptr) {
        error = ExportText(ExportTextId::NoEncoder, "apng");
        return false;
    }
    ApngWriter writer;
    MemoryOutput output{&bytes, 0};
    if (avformat_alloc_output_context2(&writer.format, nullptr, "apng", nullptr) < 0)
        return false;
    constexpr int kIoBufferBytes = 1 << 16;
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
    if (buffer == nullptr)
        return false;
    writer.io = avio_alloc_context(buffer, kIoBufferBytes, 1, &output, nullptr,
                                   &MemoryOutput::write, &MemoryOutput::seek);
    // The buffer belongs to this function until the I/O context exists; from then on ~ApngWriter
    // frees it.
    if (writer.io == nullptr) {
        av_free(buffer);
        return false;
    }
    writer.io->seekable = AVIO_SEEKABLE_NORMAL;
    writer.format->pb = writer.io;
    // Tells libavformat that the I/O context is the caller's and not its own to close.
    writer.format->flags |= AVFMT_FLAG_CUSTOM_IO;

    writer.context = avcodec_alloc_context3(codec);
    if (writer.context == nullptr)
        return false;
    writer.context->width = width;
    writer.context->height = height;
    writer.context->pix_fmt = AV_PIX_FMT_RGB24;
    writer.context->time_base = kMillisecond;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "pred", "paeth", 0);
    const int opened = avcodec_open2(writer.context, codec, &options);
    // Frees entries the encoder did not take and resets the pointer to null, so the same variable
    // can start empty for the muxer's options.
    av_dict_free(&options);
    if (opened < 0)
        return false;
    writer.stream = avformat_new_stream(writer.format, nullptr);
    if (writer.stream == nullptr ||
        avcodec_parameters_from_context(writer.stream->codecpar, writer.context) < 0)
        return false;
    writer.stream->time_base = kMillisecond;
    // No later frame tells the muxer how long the last one lasts. Starts of 0, 40, 120, 200 give
    // 200 - 120 = 80, passed as "80/1000" of a second. This needs at least one frame plus the end
    // time in `startsMs`.
    const int64_t lastDelayMs =
        frames.startsMs.back() - frames.startsMs[frames.startsMs.size() - 2];
    av_dict_set(&options, "plays", "0", 0); // forever, as a GIF plays
    av_dict_set(&options, "final_delay", (std::to_string(lastDelayMs) + "/1000").c_str(), 0);
    const int headed = avformat_write_header(writer.format, &options);
    av_dict_free(&options);
    if (headed < 0)
        return false;

    writer.frame = av_frame_alloc();
    writer.packet = av_packet_alloc();
    if (writer.frame == nullptr || writer.packet == nullptr)
        return false;
    writer.frame->format = AV_PIX_FMT_RGB24;
    writer.frame->width = width;
    writer.frame->height = height;
    if (av_frame_get_buffer(writer.frame, 0) < 0)
        return false;
    ExportPictures pictures(frames, width, height, AV_PIX_FMT_RGB24);
    const int32_t count = frames.count();
    for (int32_t i = 0; i < count; ++i) {
        if (cancelRaised(job)) {
            cancelled = true;
            error = ExportText(ExportTextId::Cancelled);
            return false;
        }
        // The encoder may still hold the previous frame's buffer. Making the frame writable can
        // move it to a new one, so `data` and `linesize` are read only afterwards.
        if (av_frame_make_writable(writer.frame) < 0 ||
            !pictures.picture(i, writer.frame->data, writer.frame->linesize)) {
            error = ExportText(ExportTextId::Unreadable);
            return false;
        }
        writer.frame->pts = frames.startsMs[size_t(i)];
        if (avcodec_send_frame(writer.context, writer.frame) < 0 || !writer.drain(frames))
            return false;
        onFrame(double(i + 1) / double(count));
    }
    // A null frame makes the encoder give up the packets it held back; they must be written before
    // the trailer.
    if (avcodec_send_frame(writer.context, nullptr) < 0 || !writer.drain(frames) ||
        av_write_trailer(writer.format) < 0)
        return false;
    // Buffered output has to be in `bytes` before the return, as ~ApngWriter discards the I/O
    // buffer.
    avio_flush(writer.io);
    bytes.resize(std::max(output.at, bytes.size()));
    error.clear();
    return true;
}

ExportOutcome ExportImages(const ExportJob& job, const ExportFrames& frames) {
    ExportOutcome outcome;
    outcome.frames = frames.count();
    ExportProgress progress(job.onProgress);
    // Every format other than WebP goes to the APNG encoder, so the caller has to sort out the
    // rest.
    const auto encode = job.format == ExportFormat::WebP ? EncodeWebp : EncodeApng;

    SizePlanInput input;
    input.frameWidth = uint32_t(frames.width);
    input.frameHeight = uint32_t(frames.height);
    input.frames = uint32_t(frames.count());
    input.clipBytes = frames.clip.bytes.size();
    input.limitBytes = job.limitBytes;
    input.best = true; // the filling loop: the largest picture that fits, not merely one that does
    SizePlanner planner(input);
    SizeStep step = planner.first();
    std::vector<uint8_t> bytes, aside;
    int32_t asideWidth = 0, asideHeight = 0, width = 0, height = 0;
    for (int32_t pass = 0; step.verdict == SizeVerdict::Shrink; ++pass) {
        const FittedSize fitted =
            FitSize(input.frameWidth, input.frameHeight, step.boxWidth, step.boxHeight);
        // A very long or narrow picture could round down to nothing; each side keeps at least one
        // pixel.
        width = std::max(1, static_cast<int32_t>(fitted.width));
        height = std::max(1, static_cast<int32_t>(fitted.height));
        // The number of passes is not known ahead, so each takes half of the bar that is left:
        // pass 0 covers 0 to 0.5, pass 1 0.5 to 0.75, pass 2 0.75 to 0.875.
        const double share = std::pow(0.5, std::min(pass, 30));
        const auto started = std::chrono::steady_clock::now();
        bool cancelled = false;
        if (!encode(
                job, frames, width, height,
                [&](double done) { progress.report(1.0 - share * (1.0 - 0.5 * done)); }, bytes,
                outcome.error, cancelled)) {
            outcome.cancelled = cancelled;
            return outcome;
        }
        SizePass measured;
        measured.boxWidth = step.boxWidth;
        measured.boxHeight = step.boxHeight;
        measured.fileBytes = bytes.size();
        measured.elapsedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        step = planner.next(measured);
        // Swapping avoids a copy; `bytes` receives the older spare, which the next encode clears.
        // When no pass follows, the result is still in `bytes` and needs no saving.
        if (step.verdict == SizeVerdict::Shrink && planner.keepAside()) {
            aside.swap(bytes);
            asideWidth = width;
            asideHeight = height;
        }
    }
    if (step.verdict != SizeVerdict::Finished) {
        outcome.error = ExportText(ExportTextId::TooSmall);
        return outcome;
    }
    // The result is the last pass, or the one kept aside when the passes after it did no better.
    if (planner.keptPass() != static_cast<int32_t>(planner.passes().size()) - 1) {
        // The dimensions must change together with the bytes, or the outcome would report the size
        // of another pass.
        bytes.swap(aside);
        width = asideWidth;
        height = asideHeight;
    }
    const std::string failure = ReplaceFileContents(
        job.outputPath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        ReplaceMode::Own);
    if (!failure.empty()) {
        outcome.error = ExportText(ExportTextId::WriteFailed, job.outputPath, failure);
        return outcome;
    }
    outcome.fileBytes = bytes.size();
    outcome.width = width;
    outcome.height = height;
    progress.finished();
    return outcome;
}

} // namespace vp
