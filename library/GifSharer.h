// How a tile of the works library shares its GIF: the share dialog centres itself, shows the GIF
// and comes to the top. The program connects it to the share dialog; tests stand a double in its
// place. User-interface thread.
#pragma once

#include <string>

namespace vp {

class GifSharer {
public:
    // `gifPath` as the tile names it: "gif/<name>.gif" below the start-up directory.
    virtual void ShareGif(const std::string& gifPath) = 0;

protected:
    ~GifSharer() = default;
};

} // namespace vp
