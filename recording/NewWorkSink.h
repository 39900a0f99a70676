// Where the recording toolbar hands each finished clip: the works library puts a work for the clip
// at the top of its list, lets it show its thumbnail, scrolls back to the top and lays its tiles
// out. The library page implements it; tests stand a double in its place. User-interface thread.
#pragma once

#include <string>

namespace vp {

class NewWorkSink {
public:
    // `clipPath` as the toolbar names it: "movies/<name>.clip" below the start-up directory.
    virtual void AddRecordedWork(const std::string& clipPath) = 0;
    // Whether a work of that name is shown, whatever is left of its files: a new recording must
    // not take the name.
    virtual bool HasWork(const std::string& name) const = 0;

protected:
    ~NewWorkSink() = default;
};

} // namespace vp
