#include "gifmaking/SizeLoop.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace vp {

namespace {

constexpr char kPassTail[] = ".pass";
constexpr char kKeptTail[] = ".fit";
// What the conversion names its file while it writes it, where it cannot leave it nameless.
constexpr char kPartTail[] = ".part";

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The stem every aside file starts with: "<folder>/<gif>" in the aside folder, or a hidden
// "<gif's folder>/.<gif>" where a rename from the aside folder could not reach the GIF.
std::string asideStem(const std::string& gifPath, const std::string& asideFolder) {
    struct stat aside, target;
    if (!asideFolder.empty() && ::stat(asideFolder.c_str(), &aside) == 0 &&
        S_ISDIR(aside.st_mode) && ::stat(folderOf(gifPath).c_str(), &target) == 0 &&
        aside.st_dev == target.st_dev)
        return asideFolder + "/" + fileNameOf(gifPath);
    return folderOf(gifPath) + "/." + fileNameOf(gifPath);
}

} // namespace

bool IsSizeLoopFile(const std::string& fileName) {
    const std::string gif = ".gif";
    return fileName.ends_with(gif + kPassTail) || fileName.ends_with(gif + kPassTail + kPartTail) ||
           fileName.ends_with(gif + kKeptTail);
}

SizeLoop::SizeLoop(const SizePlanInput& input, std::string gifPath, const std::string& asideFolder)
    : m_input(input), m_planner(input), m_gifPath(std::move(gifPath)) {
    const std::string stem = asideStem(m_gifPath, asideFolder);
    m_passPath = stem + kPassTail;
    m_asidePath = stem + kKeptTail;
}

SizeLoop::~SizeLoop() {
    dropAside();
    dropPass();
}

SizeStep SizeLoop::first() {
    ::unlink(m_asidePath.c_str());
    dropPass();
    ::unlink((m_passPath + kPartTail).c_str());
    m_step = m_planner.first();
    return m_step;
}

uint32_t SizeLoop::targetWidth(const SizeStep& step) const {
    const bool ownSize =
        step.boxWidth == m_input.frameWidth && step.boxHeight == m_input.frameHeight;
    return ownSize ? 0 : step.boxWidth;
}

uint32_t SizeLoop::targetHeight(const SizeStep& step) const {
    return targetWidth(step) == 0 ? 0 : step.boxHeight;
}

SizeStep SizeLoop::next(bool written, double elapsedMs) {
    m_lastBytes = written ? MeasureFile(m_passPath) : 0;
    const int32_t pass = static_cast<int32_t>(m_planner.passes().size());
    m_step = m_planner.next(SizePass{m_step.boxWidth, m_step.boxHeight, m_lastBytes, elapsedMs});
    switch (m_step.verdict) {
    case SizeVerdict::Finished:
        if (m_planner.keptPass() == pass) {
            dropAside();
            // One rename: the work's name holds either what it held before or the finished GIF.
            if (std::rename(m_passPath.c_str(), m_gifPath.c_str()) != 0)
                m_step.verdict = SizeVerdict::Unmeasurable;
        } else if (!publishAside()) {
            m_step.verdict = SizeVerdict::Unmeasurable;
        }
        break;
    case SizeVerdict::Shrink:
        if (m_planner.keepAside()) {
            dropAside();
            m_aside = std::rename(m_passPath.c_str(), m_asidePath.c_str()) == 0;
        }
        break;
    case SizeVerdict::Unmeasurable:
    case SizeVerdict::TooSmall:
        dropAside(); // nothing below the limit was kept: the planner ends on its best fit
        break;
    }
    dropPass(); // a pass above the limit, or one that was not the best, is never looked at again
    if (m_step.verdict == SizeVerdict::Unmeasurable)
        dropAside();
    return m_step;
}

void SizeLoop::abandon() {
    publishAside();
    dropPass();
}

bool SizeLoop::publishAside() {
    if (!m_aside)
        return false;
    m_aside = std::rename(m_asidePath.c_str(), m_gifPath.c_str()) != 0;
    return !m_aside;
}

void SizeLoop::dropAside() {
    if (m_aside)
        ::unlink(m_asidePath.c_str());
    m_aside = false;
}

void SizeLoop::dropPass() {
    ::unlink(m_passPath.c_str());
}

} // namespace vp
