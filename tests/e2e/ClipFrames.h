// The frames a clip the program wrote holds, read without reporting damage (a clip cut short by
// a kill is expected here).
#pragma once

#include "gifmaking/ClipDamage.h"
#include "gifmaking/ClipFile.h"

#include <cstddef>
#include <filesystem>

namespace vp::e2e {

inline size_t framesIn(const std::filesystem::path& clipPath) {
    ClipDamageHandler previous = SetClipDamageHandler(nullptr);
    ClipFile clip;
    LoadClip(clipPath.string(), clip);
    SetClipDamageHandler(previous);
    return clip.frames.size();
}

} // namespace vp::e2e
