#include "gifmaking/SizePlanner.h"

#include <algorithm>
#include <cmath>

namespace vp {

namespace {

// The smallest pixel budget a pass gets, however large the clip is.
constexpr uint64_t kMinRunPixels = uint64_t{8} << 20;
// The filling loop's passes before it settles for its best pass below the limit.
constexpr size_t kMaxFillPasses = 5;
// The probe's share of the widest width, and its least width.
constexpr double kProbeShare = 0.3;
constexpr uint32_t kMinProbeWidth = 160;
// How bytes grow with width before two passes tell: between linear (moving text) and the area
// (still pictures). The first step assumes the end that falls short of the aim, so that it never
// wastes a pass above the limit: the area when growing, linear when shrinking.
constexpr double kGrowingExponent = 2.0;
constexpr double kShrinkingExponent = 1.0;
// Frames up to this width are cheap enough to start at their own size.
constexpr uint32_t kProbeFromWidth = 640;

} // namespace

SizePlanner::SizePlanner(const SizePlanInput& input) : m_input(input) {
    const uint64_t pixelsPerFrameAtFull = uint64_t{input.frameWidth} * input.frameHeight;
    const uint64_t held =
        input.clipBytes + kBestRunOverheadBytes +
        pixelsPerFrameAtFull * kBestThreadBytesPerRecordedPixel * kBestStreamingThreads;
    uint64_t budget = kBestRunBytes > held ? (kBestRunBytes - held) / kBestBytesPerRunPixel : 0;
    budget = std::max(budget, kMinRunPixels);
    const uint64_t pixels = pixelsPerFrameAtFull * std::max(input.frames, 1u);
    m_widest = input.frameWidth;
    if (pixels > budget)
        m_widest =
            std::max(1u, static_cast<uint32_t>(std::floor(
                             input.frameWidth * std::sqrt(double(budget) / double(pixels)))));
}

uint32_t SizePlanner::heightFor(uint32_t width) const {
    if (width >= m_input.frameWidth)
        return m_input.frameHeight;
    // The box's height never limits the fit: FitSize then gives exactly `width`.
    return std::max(1u, static_cast<uint32_t>(std::ceil(double(m_input.frameHeight) * width /
                                                        double(m_input.frameWidth))));
}

SizeStep SizePlanner::first() {
    m_passes.clear();
    m_kept = m_bestFit = -1;
    m_keepAside = false;
    if (!m_input.best)
        return FirstRunBox(m_input.frameWidth, m_input.frameHeight, m_input.frames);
    const uint32_t probe =
        m_widest <= kProbeFromWidth
            ? m_widest
            : std::max(kMinProbeWidth, static_cast<uint32_t>(m_widest * kProbeShare));
    SizeStep step = runWidth(probe);
    step.verdict = SizeVerdict::Shrink;
    return step;
}

SizeStep SizePlanner::runWidth(uint32_t width) {
    width = std::clamp(width, 1u, m_widest);
    return SizeStep{SizeVerdict::Shrink, width, heightFor(width)};
}

SizeStep SizePlanner::finish(int32_t pass) {
    m_kept = pass;
    m_keepAside = false;
    const SizePass& kept = m_passes[size_t(pass)];
    return SizeStep{SizeVerdict::Finished, kept.boxWidth, kept.boxHeight};
}

SizeStep SizePlanner::next(const SizePass& pass) {
    m_passes.push_back(pass);
    m_keepAside = false;
    return m_input.best ? fillNext(pass) : classicNext(pass);
}

SizeStep SizePlanner::classicNext(const SizePass& pass) {
    SizeStep step = CheckGifSize(pass.fileBytes, m_input.limitBytes, pass.boxWidth, pass.boxHeight);
    if (step.verdict == SizeVerdict::Finished)
        m_kept = int32_t(m_passes.size()) - 1;
    return step;
}

SizeStep SizePlanner::fillNext(const SizePass& pass) {
    const int32_t index = int32_t(m_passes.size()) - 1;
    const double limit = double(m_input.limitBytes);
    if (pass.fileBytes == 0) {
        // A failed pass ends the loop; a GIF kept aside from an earlier pass is still the result.
        if (m_bestFit >= 0)
            return finish(m_bestFit);
        return SizeStep{SizeVerdict::Unmeasurable, pass.boxWidth, pass.boxHeight};
    }
    const bool fits = pass.fileBytes < m_input.limitBytes;
    if (fits && (m_bestFit < 0 || pass.boxWidth > m_passes[size_t(m_bestFit)].boxWidth))
        m_bestFit = index;
    if (fits &&
        (pass.boxWidth >= m_input.frameWidth || double(pass.fileBytes) >= kFillShare * limit))
        return finish(index);

    // The tightest bracket so far: the widest pass below the limit, the narrowest above it.
    uint32_t low = 0, high = m_widest + 1;
    for (const SizePass& p : m_passes) {
        if (p.fileBytes == 0)
            continue;
        if (p.fileBytes < m_input.limitBytes)
            low = std::max(low, p.boxWidth);
        else
            high = std::min(high, p.boxWidth);
    }
    const bool capped = m_passes.size() >= kMaxFillPasses;
    if (m_bestFit >= 0 && (capped || high <= low + 1 || (fits && pass.boxWidth >= m_widest)))
        return finish(m_bestFit);
    if (high <= low + 1) // even one pixel of width is above the limit
        return SizeStep{SizeVerdict::TooSmall, pass.boxWidth, pass.boxHeight};

    // The exponent of bytes over width from the two passes nearest the aim (of different widths).
    const double aim = kFillAim * limit;
    double exponent = double(pass.fileBytes) < aim ? kGrowingExponent : kShrinkingExponent;
    std::vector<const SizePass*> measured;
    for (const SizePass& p : m_passes)
        if (p.fileBytes > 0)
            measured.push_back(&p);
    std::sort(measured.begin(), measured.end(), [aim](const SizePass* a, const SizePass* b) {
        return std::abs(std::log(double(a->fileBytes) / aim)) <
               std::abs(std::log(double(b->fileBytes) / aim));
    });
    const SizePass* nearest = measured.front();
    for (size_t i = 1; i < measured.size(); ++i)
        if (measured[i]->boxWidth != nearest->boxWidth) {
            const double slope = std::log(double(measured[i]->fileBytes) / nearest->fileBytes) /
                                 std::log(double(measured[i]->boxWidth) / nearest->boxWidth);
            if (std::isfinite(slope))
                exponent = std::clamp(slope, 0.7, 2.5);
            break;
        }
    double width = nearest->boxWidth * std::pow(aim / double(nearest->fileBytes), 1.0 / exponent);
    if (capped) // no bracket yet after all the passes: shrink firmly until a pass fits
        width = std::min(width, pass.boxWidth * 0.9 * std::sqrt(limit / double(pass.fileBytes)));
    // Strictly inside the bracket, so that every pass teaches something new.
    const double inside = std::clamp(std::floor(width), double(low + 1), double(high - 1));
    const uint32_t next = static_cast<uint32_t>(inside);
    SizeStep step = runWidth(next);
    m_keepAside = fits && m_bestFit == index;
    return step;
}

} // namespace vp
