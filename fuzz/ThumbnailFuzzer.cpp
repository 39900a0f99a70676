// A thumbnail database of any content, loaded into an index as at start-up.
#include "fuzz/FuzzCheck.h"
#include "gifmaking/ThumbnailIndex.h"

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vp::ThumbnailIndex index;
    vp::LoadThumbnailBytes(index, std::vector<uint8_t>(data, data + size));
    for (const auto& [name, entry] : index.entries) {
        VP_FUZZ_CHECK(name == entry.name);
        // A tile draws width x height pixels from the entry: they must all be there.
        size_t claimed = size_t(std::max(entry.width, 0)) * size_t(std::max(entry.height, 0)) * 4;
        VP_FUZZ_CHECK(entry.pixels.size() >= claimed);
        VP_FUZZ_CHECK(vp::FindThumbnail(index, name) == &entry);
    }
    return 0;
}
