// A path as file URLs and trash records write it: every byte but the unreserved ones and '/' as
// %XX (upper-case hex), so that any name (spaces, '#', '%', UTF-8) reads back as the same bytes.
// Windowless; any thread.
#pragma once

#include <string>
#include <string_view>

namespace vp {

std::string PercentEncodePath(std::string_view path);

} // namespace vp
