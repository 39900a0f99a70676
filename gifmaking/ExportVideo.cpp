/*
 * Encodes timed frames as H.264 in MP4 or VP9 in WebM, aiming for a file below a byte limit.
 * ExportVideo turns the limit into a bit budget, PlanVideo turns the budget into a picture size
 * and bit rate, and a VideoPass runs twice: first for statistics, then to write the file. The
 * statistics travel between the passes in a side file or a string. The size written decides
 * whether the file is committed or the budget is cut and both passes run again.
 */
#include "gifmaking/ExportVideo.h"

#include "gifmaking/ExportFile.h"
#include "gifmaking/ExportProgress.h"
#include "gifmaking/ExportTexts.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vp {

namespace {

constexpr AVRational kMillisecond{1, 1000};

// FFmpeg's free functions take the address of a pointer, which the by-value parameter provides
// here and in the two deleters below.
struct CodecContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
// avcodec_open2 and avformat_write_header leave the entries they did not use in the dictionary, so
// it needs freeing on every path.
struct OptionsFree {
    AVDictionary* options = nullptr;
    ~OptionsFree() { av_dict_free(&options); }
};
// The muxer and the file it writes; the file is closed before the context goes.
struct Muxer {
    // Stays null in the first pass, which writes no container. Its `pb` is null again once run()
    // has closed the file.
    AVFormatContext* format = nullptr;
    ~Muxer() {
        if (format != nullptr) {
            if (format->pb != nullptr)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

bool isMp4(ExportFormat format) {
    return format == ExportFormat::Mp4;
}

// The end of a pass: done, or stopped with the reason.
struct PassResult {
    bool ok = false;
    bool cancelled = false;
    std::string error;
};

PassResult failed(std::string error) {
    PassResult result;
    result.error = std::move(error);
    return result;
}

bool cancelRaised(const ExportJob& job) {
    return job.cancel != nullptr && job.cancel->load() != 0;
}

// One pass of the encoder over every frame. The first pass only measures (its statistics go to
// `statsPath` for H.264, into `vp9Stats` for VP9); the second writes `file`.
class VideoPass {
public:
    VideoPass(const ExportJob& job, const ExportFrames& frames, const VideoPlan& plan, int pass)
        : m_job(job), m_frames(frames), m_plan(plan), m_pass(pass) {}

    // `vp9Stats` is filled by the first pass and read by the second; `url` is used by the second
    // only. `from` and `to` bound this pass's part of the progress bar.
    PassResult run(const std::string& statsPath, std::string& vp9Stats, const std::string& url,
                   ExportProgress& progress, double from, double to) {
        const char* encoderName = isMp4(m_job.format) ? "libx264" : "libvpx-vp9";
        const AVCodec* codec = avcodec_find_encoder_by_name(encoderName);
        if (codec == nullptr)
            return failed(ExportText(ExportTextId::NoEncoder, encoderName));
        const char* formatName = isMp4(m_job.format) ? "mp4" : "webm";
        if (m_pass == 2) {
            if (avformat_alloc_output_context2(&m_muxer.format, nullptr, formatName, url.c_str()) <
                0)
                return failed(ExportText(ExportTextId::EncodeFailed, formatName));
        }
        m_context.reset(avcodec_alloc_context3(codec));
        if (!m_context)
            return failed(ExportText(ExportTextId::EncodeFailed, formatName));
        configure(vp9Stats);
        OptionsFree options;
        if (isMp4(m_job.format)) {
            av_dict_set(&options.options, "preset", "medium", 0);
            av_dict_set(&options.options, "stats", statsPath.c_str(), 0);
        } else {
            av_dict_set(&options.options, "deadline", "good", 0);
            av_dict_set(&options.options, "cpu-used", "4", 0);
            av_dict_set(&options.options, "row-mt", "1", 0);
        }
        if (avcodec_open2(m_context.get(), codec, &options.options) < 0)
            return failed(ExportText(ExportTextId::EncodeFailed, formatName));
        // Opened only after the encoder, because the codec parameters copied into the stream
        // include headers that exist from then on.
        if (m_pass == 2 && !openFile(url))
            return failed(ExportText(ExportTextId::WriteFailed, m_job.outputPath, "muxer"));

        std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
        m_packet.reset(av_packet_alloc());
        if (!frame || !m_packet)
            return failed(ExportText(ExportTextId::EncodeFailed, formatName));
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = m_plan.width;
        frame->height = m_plan.height;
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return failed(ExportText(ExportTextId::EncodeFailed, formatName));
        ExportPictures pictures(m_frames, m_plan.width, m_plan.height, AV_PIX_FMT_YUV420P);
        const int32_t count = m_frames.count();
        for (int32_t i = 0; i < count; ++i) {
            if (cancelRaised(m_job)) {
                PassResult result;
                result.cancelled = true;
                return result;
            }
            // The encoder may still refer to the last frame's buffer, so the frame gets one of its
            // own before new pixels go in.
            if (av_frame_make_writable(frame.get()) < 0 ||
                !pictures.picture(i, frame->data, frame->linesize))
                return failed(ExportText(ExportTextId::Unreadable));
            frame->pts = m_frames.startsMs[static_cast<size_t>(i)];
            // One frame may yield no packet while the encoder looks ahead, or several at once;
            // drain() copes with both.
            if (avcodec_send_frame(m_context.get(), frame.get()) < 0 || !drain())
                return failed(ExportText(ExportTextId::EncodeFailed, formatName));
            progress.report(from + (to - from) * double(i + 1) / double(count));
        }
        // The null frame ends the input and releases delayed packets. Both the statistics and the
        // trailer are complete only after it.
        if (avcodec_send_frame(m_context.get(), nullptr) < 0 || !drain())
            return failed(ExportText(ExportTextId::EncodeFailed, formatName));
        if (m_pass == 1 && m_context->stats_out != nullptr)
            vp9Stats = m_context->stats_out;
        if (m_pass == 2) {
            // Closing can fail when the last buffered bytes do not reach the disk, so its result
            // counts too. avio_closep also nulls `pb`, which keeps ~Muxer from closing it again.
            if (av_write_trailer(m_muxer.format) < 0 || avio_closep(&m_muxer.format->pb) < 0)
                return failed(ExportText(ExportTextId::WriteFailed, m_job.outputPath, "muxer"));
        }
        PassResult result;
        result.ok = true;
        return result;
    }

private:
    void configure(const std::string& vp9Stats) {
        AVCodecContext* context = m_context.get();
        context->width = m_plan.width;
        context->height = m_plan.height;
        context->pix_fmt = AV_PIX_FMT_YUV420P;
        context->time_base = kMillisecond;
        // Kept at 1 or more because it divides below. For 50 frames in 2000 ms the rate is
        // 50000/2000, reduced to 25/1, and the key frame distance becomes 25 * 5 = 125 frames.
        const int64_t durationMs = std::max<int64_t>(m_frames.durationMs(), 1);
        av_reduce(&context->framerate.num, &context->framerate.den,
                  int64_t{m_frames.count()} * 1000, durationMs, 1 << 16);
        context->bit_rate = m_plan.bitRate;
        // A key frame every few seconds lets a player start anywhere without costing much.
        const double framesPerSecond = double(m_frames.count()) * 1000.0 / double(durationMs);
        context->gop_size = std::max(1, static_cast<int>(std::lround(framesPerSecond * 5)));
        context->thread_count = 4;
        // These are labels only and convert nothing: the samples handed to the encoder have to be
        // BT.709 in limited range already.
        context->color_primaries = AVCOL_PRI_BT709;
        context->color_trc = AVCOL_TRC_BT709;
        context->colorspace = AVCOL_SPC_BT709;
        context->color_range = AVCOL_RANGE_MPEG;
        context->flags |= m_pass == 1 ? AV_CODEC_FLAG_PASS1 : AV_CODEC_FLAG_PASS2;
        // Looked up by name because the first pass has no muxer to ask. The flag must be set
        // before the encoder opens, and setting it in both passes keeps their settings alike.
        const AVOutputFormat* container =
            av_guess_format(isMp4(m_job.format) ? "mp4" : "webm", nullptr, nullptr);
        if (container != nullptr && (container->flags & AVFMT_GLOBALHEADER) != 0)
            context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (m_pass == 2 && !vp9Stats.empty())
            context->stats_in = av_strdup(vp9Stats.c_str());
    }

    bool openFile(const std::string& url) {
        AVFormatContext* format = m_muxer.format;
        // Only ever the local file: the MP4 muxer reopens it by name to move its index forward.
        av_opt_set(format, "protocol_whitelist", "file", 0);
        m_stream = avformat_new_stream(format, nullptr);
        if (m_stream == nullptr ||
            avcodec_parameters_from_context(m_stream->codecpar, m_context.get()) < 0)
            return false;
        // Only a wish: writing the header may change it, which is why drain() rescales to the
        // stream's own value.
        m_stream->time_base = kMillisecond;
        if (avio_open(&format->pb, url.c_str(), AVIO_FLAG_WRITE) < 0)
            return false;
        OptionsFree options;
        if (isMp4(m_job.format))
            av_dict_set(&options.options, "movflags", "+faststart", 0);
        return avformat_write_header(format, &options.options) >= 0;
    }

    // Takes every packet the encoder has ready; the second pass writes them with their frames'
    // own durations.
    bool drain() {
        for (;;) {
            const int got = avcodec_receive_packet(m_context.get(), m_packet.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return false;
            // Packets of the first pass are dropped. In the second, the duration is looked up
            // while pts is still in milliseconds, before the rescale.
            if (m_pass == 2) {
                m_packet->duration = durationAt(m_packet->pts);
                av_packet_rescale_ts(m_packet.get(), kMillisecond, m_stream->time_base);
                m_packet->stream_index = m_stream->index;
                if (av_interleaved_write_frame(m_muxer.format, m_packet.get()) < 0)
                    return false;
            }
            // Needed for the first pass; in the second the muxer has already taken the packet's
            // contents and left it blank.
            av_packet_unref(m_packet.get());
        }
    }

    // Searches by time because packets can arrive in decoding order, not display order. The final
    // entry of `startsMs` is the end time and starts no frame; a time that matches no frame gives
    // 0.
    int64_t durationAt(int64_t ptsMs) const {
        const std::vector<int64_t>& starts = m_frames.startsMs;
        auto at = std::lower_bound(starts.begin(), starts.end() - 1, ptsMs);
        if (at == starts.end() - 1 || *at != ptsMs)
            return 0;
        return *(at + 1) - *at;
    }

    const ExportJob& m_job;
    const ExportFrames& m_frames;
    VideoPlan m_plan;
    int m_pass;
    std::unique_ptr<AVCodecContext, CodecContextFree> m_context;
    std::unique_ptr<AVPacket, PacketFree> m_packet;
    Muxer m_muxer;
    AVStream* m_stream = nullptr;
};

// The files x264 writes beside its statistics.
void removeStats(const std::string& statsPath) {
    // The empty tail is the statistics file itself. A name that does not exist merely makes unlink
    // fail, which is ignored, so this also runs after VP9.
    for (const char* tail : {"", ".temp", ".mbtree", ".mbtree.temp"})
        ::unlink((statsPath + tail).c_str());
}

} // namespace

uint64_t VideoContainerBytes(ExportFormat format, int32_t frames) {
    // MP4: the boxes and, per frame, a size, a time and a decoding offset in the index.
    // WebM: the headers and, per frame, a block head and a share of the cues.
    const uint64_t perFrame = isMp4(format) ? 20 : 16;
    // For 100 frames this gives 4096 + 2000 = 6096 bytes in MP4 and 4096 + 1600 = 5696 in WebM; a
    // negative count is taken as 0.
    return 4096 + perFrame * static_cast<uint64_t>(std::max(frames, 0));
}

// Picks the picture area at which every pixel still gets a useful share of the bits. 8,000,000
// bits over 100 frames are 80,000 a frame; if 0.1 bit per pixel were useful, that would pay for
// 800,000 pixels. Over 10 seconds the same budget is a rate of 800,000 bits per second.
VideoPlan PlanVideo(ExportFormat format, int32_t width, int32_t height, int32_t frames,
                    int64_t durationMs, double bits) {
    VideoPlan plan;
    if (width <= 0 || height <= 0 || frames <= 0 || bits <= 0)
        return plan;
    const double seconds = double(std::max<int64_t>(durationMs, 1)) / 1000.0;
    const double useful = isMp4(format) ? kUsefulH264BitsPerPixel : kUsefulVp9BitsPerPixel;
    EvenSizeWithin(width, height, bits / double(frames) / useful, plan.width, plan.height);
    plan.bitRate = static_cast<int64_t>(bits / seconds);
    // Below a few dozen pixels a side nothing of a screen can be seen any more.
    if (plan.width < 32 && plan.width < width)
        return VideoPlan{};
    // Each side is refused only when it was shrunk: a source 20 pixels high that keeps its height
    // passes, one cut from 640 to 30 does not.
    if (plan.height < 32 && plan.height < height)
        return VideoPlan{};
    return plan;
}

ExportOutcome ExportVideo(const ExportJob& job, const ExportFrames& frames) {
    ExportOutcome outcome;
    outcome.frames = frames.count();
    ExportProgress progress(job.onProgress);
    ExportFile file(job.outputPath);
    if (!file.create(outcome.error))
        return outcome;
    const std::string statsPath = file.path() + ".x264";
    // Removes the statistics on every return. It holds a reference, so `statsPath` has to be
    // declared before it.
    struct StatsCleanup {
        const std::string& path;
        ~StatsCleanup() { removeStats(path); }
    } statsCleanup{statsPath};

    const double limitBits = double(job.limitBytes) * 8.0;
    // The container's own bytes come off the budget first. Under a very small limit the result can
    // be negative, which PlanVideo refuses and the loop reports as TooSmall.
    double bits =
        kVideoAimShare * limitBits - double(VideoContainerBytes(job.format, frames.count())) * 8.0;
    double pixelShare = 1.0; // of the planned picture, shrunk after repeated misses
    // Each attempt repeats both passes with the current budget. A limit of 1,000,000 bytes and a
    // file of 1,100,000 multiply the budget by 0.97 / 1.1, about 0.88.
    for (int32_t attempt = 0; attempt < kVideoAttempts; ++attempt) {
        VideoPlan plan = PlanVideo(job.format, frames.width, frames.height, frames.count(),
                                   frames.durationMs(), bits);
        // Shrinks only the area and keeps the planned bit rate, so each remaining pixel gets more
        // bits.
        if (plan.ok() && pixelShare < 1.0)
            EvenSizeWithin(frames.width, frames.height,
                           double(plan.width) * plan.height * pixelShare, plan.width, plan.height);
        if (!plan.ok()) {
            outcome.error = ExportText(ExportTextId::TooSmall);
            return outcome;
        }
        // The first attempt takes most of the bar; the retries share what is left.
        const double from = attempt == 0 ? 0.0 : 0.9 + 0.02 * (attempt - 1);
        const double span = attempt == 0 ? 0.9 : 0.02;
        // Fresh for each attempt, since statistics measured for one size and rate do not fit the
        // next plan.
        std::string vp9Stats;
        // The explicit protocol keeps FFmpeg from reading a colon in the path as the end of a
        // protocol name.
        const std::string url = "file:" + file.path();
        // The passes halve the attempt's span: 0 to 0.45 and 0.45 to 0.9 at first, then 0.90 to
        // 0.91 and 0.91 to 0.92 for the first retry.
        for (int pass = 1; pass <= 2; ++pass) {
            // Must be destroyed before the next pass starts: x264 finishes its statistics file
            // only when the encoder closes.
            VideoPass encoder(job, frames, plan, pass);
            const PassResult result =
                encoder.run(statsPath, vp9Stats, url, progress, from + span * 0.5 * (pass - 1),
                            from + span * 0.5 * pass);
            if (result.cancelled) {
                outcome.cancelled = true;
                outcome.error = ExportText(ExportTextId::Cancelled);
                return outcome;
            }
            if (!result.ok) {
                outcome.error = result.error;
                return outcome;
            }
        }
        const uint64_t written = file.bytes();
        // The size must be strictly below the limit; a file of exactly `limitBytes` counts as a
        // miss.
        if (written > 0 && written < job.limitBytes) {
            if (!file.commit(outcome.error))
                return outcome;
            outcome.fileBytes = written;
            outcome.width = plan.width;
            outcome.height = plan.height;
            progress.finished();
            return outcome;
        }
        if (written == 0) {
            outcome.error = ExportText(ExportTextId::WriteFailed, job.outputPath, "0 bytes");
            return outcome;
        }
        // Encoders miss a bit rate by a share of it: aim lower by what this one missed, and
        // after a second miss give up pixels too.
        bits *= 0.97 * double(job.limitBytes) / double(written);
        // The first miss lowers only the budget. After the second the next attempt also keeps 0.7
        // of the planned area, and the one after that 0.49.
        if (attempt >= 1)
            pixelShare *= 0.7;
    }
    outcome.error = ExportText(ExportTextId::TooSmall);
    return outcome;
}

} // namespace vp
