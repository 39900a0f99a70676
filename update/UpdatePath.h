// Which FILE names of the update list may be written. The list comes from the network and the
// name decides where bytes land, so only plain relative paths inside the working directory pass.
#pragma once

#include <string_view>

namespace vp {

// True for a relative path of non-empty components, none of them "..", with no backslash and
// no NUL byte ("bin/vorplex", "data/a.png"); false for "", "/etc/x", "a/../../b", "a//b", "a/".
bool IsSafeUpdatePath(std::string_view file);

} // namespace vp
