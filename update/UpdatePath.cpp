#include "update/UpdatePath.h"

namespace vp {

bool IsSafeUpdatePath(std::string_view file) {
    if (file.empty() || file.front() == '/')
        return false;
    if (file.find('\\') != std::string_view::npos || file.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (true) {
        size_t end = file.find('/', start);
        std::string_view component =
            file.substr(start, end == std::string_view::npos ? end : end - start);
        if (component.empty() || component == "..")
            return false;
        if (end == std::string_view::npos)
            return true;
        start = end + 1;
    }
}

} // namespace vp
