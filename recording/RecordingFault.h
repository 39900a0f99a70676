// What the user is told when a recording cannot be written: the clip of a new recording cannot be
// created, or its writer stopped (a full disk, a folder that became unwritable). Worked out
// without a window from the system's error number, in Chinese marked for translation in the
// context "Recording"; any thread.
#pragma once

#include "platform/ShownText.h"

#include <cstdint>
#include <string>

namespace vp {

inline constexpr char kStartFailedTitle[] = VP_TRANSLATE_NOOP("Recording", "无法录像");
inline constexpr char kWriteFailedTitle[] = VP_TRANSLATE_NOOP("Recording", "录像未能完整保存");

// A fault told in two parts that are translated each on its own: the cause, and the sentence
// around it, whose %1 stands for the cause.
struct FaultText {
    ShownText cause;
    ShownText sentence;

    // The Chinese text: the sentence with the cause and its other values filled in.
    std::string chinese() const;
};

// Why the clip could not be written, in the user's words: "磁盘已满", "录像文件夹 … 不可写", ...
// `moviesFolder` is the absolute path of the clips' folder.
ShownText WriteFaultCause(int error, const std::string& moviesFolder);
// "无法开始录像：磁盘已满。"
FaultText StartFailedText(int error, const std::string& moviesFolder);
// "磁盘已满，录像已保存到第3秒，之后的画面没有保存。"; with no frame written, that nothing was
// kept.
FaultText WriteFailedText(int error, const std::string& moviesFolder, int32_t framesWritten,
                          int32_t frameDelayMs);

} // namespace vp
