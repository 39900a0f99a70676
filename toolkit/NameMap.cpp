#include "toolkit/NameMap.h"

namespace vp {

namespace {
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

uint32_t NameHash(std::string_view name) {
    uint32_t sum = 0;
    uint32_t x = 0;
    for (char byte : name) {
        // Bytes above 0x7F count as negative, as they did where the files were first written.
        auto c = static_cast<int32_t>(static_cast<signed char>(lowerAscii(byte)));
        sum += static_cast<uint32_t>(c);
        x ^= static_cast<uint32_t>(c);
    }
    auto len = static_cast<uint32_t>(name.size());
    return (((len << 8) | x) << 16) | sum;
}

bool NamesEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

} // namespace vp
