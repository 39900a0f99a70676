// A dictionary from names to borrowed pointers, names compared without regard to ASCII case.
// Used by the INI reader for its sections and keys; entries live in buckets keyed by NameHash,
// each bucket keeping insertion order so that the first entry of a name wins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vp {

// The 32-bit bucket key of a name: ((len << 8 | xor of bytes) << 16) | sum of bytes, each byte
// lower-cased and taken as a signed char. "main" gives 0x040B01A5.
uint32_t NameHash(std::string_view name);

bool NamesEqualNoCase(std::string_view a, std::string_view b);

template <typename T> class NameMap {
public:
    explicit NameMap(bool allowDuplicates = false) : m_allowDuplicates(allowDuplicates) {}

    // Returns the name's hash, or 0 when the name is taken and duplicates are not allowed.
    uint32_t add(std::string_view name, T* value) {
        if (!m_allowDuplicates && find(name) != nullptr)
            return 0;
        uint32_t hash = NameHash(name);
        m_buckets[hash].emplace_back(std::string(name), value);
        return hash;
    }

    T* find(std::string_view name) const {
        auto bucket = m_buckets.find(NameHash(name));
        if (bucket == m_buckets.end())
            return nullptr;
        for (const auto& [entryName, value] : bucket->second)
            if (NamesEqualNoCase(entryName, name))
                return value;
        return nullptr;
    }

    void clear() { m_buckets.clear(); }

private:
    bool m_allowDuplicates;
    std::unordered_map<uint32_t, std::vector<std::pair<std::string, T*>>> m_buckets;
};

} // namespace vp
