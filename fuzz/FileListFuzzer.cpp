// An update file list body of any content, parsed as the update run parses the server's answer.
#include "fuzz/FuzzCheck.h"
#include "update/FileList.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    std::optional<vp::FileList> files = vp::ParseFileList(body);
    // The same body always reads the same way.
    std::optional<vp::FileList> again = vp::ParseFileList(body);
    VP_FUZZ_CHECK(files.has_value() == again.has_value());
    if (files.has_value())
        VP_FUZZ_CHECK(*files == *again);
    return 0;
}
