// What the trim window asks of the library: to save the kept frames of a work, into the work
// itself (its old GIF goes to the trash) or into a new work at the top of the library. The library
// gathers the frames in the background and the tile of the work shows the conversion, as it does
// for a new recording. User-interface thread only.
#pragma once

#include "gifmaking/TrimFrames.h"

#include <string>

namespace vp {

enum class TrimTarget {
    SameWork, // "保存"
    NewWork,  // "另存为新作品"
};

class TrimHost {
public:
    virtual ~TrimHost() = default;
    // Starts saving the trim of the work `workName`; what comes of it shows on the library's
    // tiles (and in an error message when it fails). Returns at once.
    virtual void SaveTrim(const std::string& workName, const TrimRequest& request,
                          TrimTarget target) = 0;
};

} // namespace vp
