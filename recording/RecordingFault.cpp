/*
 * Turns a system error number into the message for a recording that could not start or was cut
 * short. The error first becomes a cause, then a sentence is chosen to surround it. Both stay
 * separate until they are shown, so the sentence's own values are numbered from %2.
 */
#include "recording/RecordingFault.h"

#include <cerrno>
#include <cstring>

namespace vp {

std::string FaultText::chinese() const {
    ShownText whole = sentence;
    // Putting the finished cause in front makes it %1 and shifts the sentence's stored values up
    // by one, so the second kept in WriteFailedText lands in %2. It works on a copy, leaving the
    // fault itself unchanged.
    whole.arguments.insert(whole.arguments.begin(), cause.chinese());
    return whole.chinese();
}

ShownText WriteFaultCause(int error, const std::string& moviesFolder) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return {"Recording", VP_TRANSLATE_NOOP("Recording", "磁盘已满"), {}};
    case EFBIG:
        return {"Recording", VP_TRANSLATE_NOOP("Recording", "录像文件超过了系统允许的大小"), {}};
    case EACCES:
    case EPERM:
    case EROFS:
        return {
            "Recording", VP_TRANSLATE_NOOP("Recording", "录像文件夹 %1 不可写"), {moviesFolder}};
    case ENOENT:
    case ENOTDIR:
        return {
            "Recording", VP_TRANSLATE_NOOP("Recording", "录像文件夹 %1 不存在"), {moviesFolder}};
    // No error number is known here, and strerror(0) would describe a success.
    case 0:
        return {"Recording", VP_TRANSLATE_NOOP("Recording", "无法写入录像文件"), {}};
    default:
        return {"Recording",
                VP_TRANSLATE_NOOP("Recording", "无法写入录像文件（%1）"),
                {std::strerror(error)}};
    }
}

FaultText StartFailedText(int error, const std::string& moviesFolder) {
    return {WriteFaultCause(error, moviesFolder),
            {"Recording", VP_TRANSLATE_NOOP("Recording", "无法开始录像：%1。"), {}}};
}

FaultText WriteFailedText(int error, const std::string& moviesFolder, int32_t framesWritten,
                          int32_t frameDelayMs) {
    ShownText cause = WriteFaultCause(error, moviesFolder);
    if (framesWritten <= 0)
        return {std::move(cause),
                {"Recording", VP_TRANSLATE_NOOP("Recording", "%1，这次录像没有保存下来。"), {}}};
    // The second the kept part reaches into, counted from 1 as the toolbar counts.
    const int64_t keptMs = int64_t(framesWritten) * (frameDelayMs > 0 ? frameDelayMs : 0);
    // Rounds up: 17 frames of 125 ms make 2125 ms, which reaches into second 3. A delay of zero or
    // less gives 0, which is shown as 1.
    const int64_t second = (keptMs + 999) / 1000;
    return {std::move(cause),
            {"Recording",
             VP_TRANSLATE_NOOP("Recording", "%1，录像已保存到第%2秒，之后的画面没有保存。"),
             {std::to_string(second > 0 ? second : 1)}}};
}

} // namespace vp
