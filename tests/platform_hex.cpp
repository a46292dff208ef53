// Bytes read back from the hexadecimal text the page's bridge sends.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/hex.hpp"

namespace {

// bytes is nullopt where the text must be refused.
struct HexCase {
    std::string name;
    std::string text;
    std::optional<std::vector<std::uint8_t>> bytes;
};

class BytesFromLowerCase : public testing::TestWithParam<HexCase> {};

// Each pair of lower-case digits gives one byte, high digit first, so "0123" gives 0x01 and 0x23.
// Odd length, upper case, a space or a non-digit refuses the whole text.
TEST_P(BytesFromLowerCase, ReadsTwoDigitsPerByteOrRefusesTheText) {
    EXPECT_EQ(kivo::hex::bytes_from_lower_case(GetParam().text), GetParam().bytes);
}

// Empty text is accepted and gives an empty vector, not nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, BytesFromLowerCase,
    testing::Values(HexCase{"Empty", "", std::vector<std::uint8_t>{}},
                    HexCase{"EveryDigit", "0123456789abcdef",
                            std::vector<std::uint8_t>{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef}},
                    HexCase{"ZeroAndAllOnes", "00ff", std::vector<std::uint8_t>{0x00, 0xff}},
                    HexCase{"UpperCase", "00FF", std::nullopt}, HexCase{"OddLength", "abc", std::nullopt},
                    HexCase{"NoDigit", "0g", std::nullopt}, HexCase{"SpaceBetween", "00 ff", std::nullopt}),
    [](const testing::TestParamInfo<HexCase>& info) { return info.param.name; });

}  // namespace
