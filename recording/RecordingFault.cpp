/*
 * Turns a system error number into the sentence shown to the user: StartFailedText and
 * WriteFailedText take their cause clause from WriteFaultCause, which has no closing full stop,
 * and add the outcome.
 */
#include "recording/RecordingFault.h"

#include <cerrno>
#include <cstring>

namespace vp {

std::string WriteFaultCause(int error, const std::string& moviesFolder) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "磁盘已满";
    case EFBIG:
        return "录像文件超过了系统允许的大小";
    case EACCES:
    case EPERM:
    case EROFS:
        return "录像文件夹 " + moviesFolder + " 不可写";
    case ENOENT:
    case ENOTDIR:
        return "录像文件夹 " + moviesFolder + " 不存在";
    // Zero means that no error number was recorded, and strerror's text for it would read like a
    // success.
    case 0:
        return "无法写入录像文件";
    default:
        return std::string("无法写入录像文件（") + std::strerror(error) + "）";
    }
}

std::string StartFailedText(int error, const std::string& moviesFolder) {
    return "无法开始录像：" + WriteFaultCause(error, moviesFolder) + "。";
}

std::string WriteFailedText(int error, const std::string& moviesFolder, int32_t framesWritten,
                            int32_t frameDelayMs) {
    const std::string cause = WriteFaultCause(error, moviesFolder);
    if (framesWritten <= 0)
        return cause + "，这次录像没有保存下来。";
    // The second the kept part reaches into, counted from 1 as the toolbar counts.
    const int64_t keptMs = int64_t(framesWritten) * (frameDelayMs > 0 ? frameDelayMs : 0);
    // Rounds up, so 25 frames of 100 ms, 2500 ms, reach into second 3, while exactly 2000 ms stay
    // in second 2. A delay of zero or less gives 0, which is shown as 1.
    const int64_t second = (keptMs + 999) / 1000;
    return cause + "，录像已保存到第" + std::to_string(second > 0 ? second : 1) +
           "秒，之后的画面没有保存。";
}

} // namespace vp
