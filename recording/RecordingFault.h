// What the user is told when a recording cannot be written: the clip of a new recording cannot be
// created, or its writer stopped (a full disk, a folder that became unwritable). Worked out
// without a window from the system's error number; any thread.
#pragma once

#include <cstdint>
#include <string>

namespace vp {

inline constexpr char kStartFailedTitle[] = "无法录像";
inline constexpr char kWriteFailedTitle[] = "录像未能完整保存";

// Why the clip could not be written, in the user's words: "磁盘已满", "录像文件夹 … 不可写", ...
// `moviesFolder` is the absolute path of the clips' folder.
std::string WriteFaultCause(int error, const std::string& moviesFolder);
// "无法开始录像：磁盘已满。"
std::string StartFailedText(int error, const std::string& moviesFolder);
// "磁盘已满，录像已保存到第3秒，之后的画面没有保存。"; with no frame written, that nothing was
// kept.
std::string WriteFailedText(int error, const std::string& moviesFolder, int32_t framesWritten,
                            int32_t frameDelayMs);

} // namespace vp
