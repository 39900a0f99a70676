// Compiled alone with the key of the build, so changing the key rebuilds this file only.
#include "update/FileListSignature.h"

#ifndef VP_UPDATE_PUBLIC_KEY
#define VP_UPDATE_PUBLIC_KEY ""
#endif

namespace vp {

std::string_view BuiltInUpdatePublicKey() noexcept {
    return VP_UPDATE_PUBLIC_KEY;
}

} // namespace vp
