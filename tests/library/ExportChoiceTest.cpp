/*
 * Puts typed text through the megabyte parser and byte counts through the size formatter.
 * Surrounding blanks are accepted, while unusable input must come back as no value.
 */
#include "library/ExportChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vp {
namespace {

TEST(ExportChoice, ATypedSizeIsAWholeNumberOfMegabytesFromOneToAHundred) {
    const std::vector<std::pair<std::string, std::optional<int32_t>>> cases = {
        {"1", 1},
        {"100", 100},
        {" 25 ", 25},
        {"0", std::nullopt},
        {"101", std::nullopt},
        {"-3", std::nullopt},
        {"2.5", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"10M", std::nullopt},
        {"99999999999", std::nullopt},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(ParseExportMegabytes(typed), expected) << '"' << typed << '"';
}

TEST(ExportChoice, SizesReadInKilobytesBelowATenthOfAMegabyteElseInMegabytes) {
    // A tenth of a megabyte is 104857.6 bytes, yet 104857 already reads 0.1M; one byte less,
    // 104856 / 1024 = 102.4, reads 102K.
    EXPECT_EQ(ExportSizeText(0), "0K");
    EXPECT_EQ(ExportSizeText(104856), "102K");
    EXPECT_EQ(ExportSizeText(104857), "0.1M");
    EXPECT_EQ(ExportSizeText(943718), "0.9M");
    EXPECT_EQ(ExportSizeText(uint64_t{25} << 20), "25.0M");
}

} // namespace
} // namespace vp
