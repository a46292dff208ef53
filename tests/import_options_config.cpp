/*
 * Checks how text_parse_config_from_value reads a TextParseConfig from a JSON value: either an
 * object with the keys maxCueLength, minCueLength and splitPunctuation, or a three-element array
 * in that order. Accepted inputs are paired with the config they must give, refused ones with the
 * exact error text. Each parameterised case is named by test_name applied to its JSON text, and
 * PrintTo shows that text in failure output. A last test covers a value built in code rather than
 * parsed.
 */
#include "shell/import_options.hpp"

#include <gtest/gtest.h>

#include "test_names.hpp"

#include <string>

namespace {

using kivo::testing_support::test_name;

using kivo::TextParseConfig;

// One input that must be read, and the config it must equal by TextParseConfig's operator==.
struct Accepted {
    std::string json;
    TextParseConfig config;
};

// Found by gtest through argument-dependent lookup; without it a failing case prints as raw bytes.
void PrintTo(const Accepted& c, std::ostream* os) { *os << c.json; }

class AcceptedConfigs : public testing::TestWithParam<Accepted> {};

TEST_P(AcceptedConfigs, AreRead) {
    const auto read = kivo::text_parse_config_from_value(nlohmann::json::parse(GetParam().json));
    // ASSERT stops here so *read is never taken from an error.
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, GetParam().config);
}

// The array form maps in field order, so [100, 20, [";"]] gives max 100, min 20 and one split
// character. Repeated punctuation is kept in order, unknown keys are ignored, zero lengths pass,
// the largest 64-bit value fits, an escaped surrogate pair becomes one character, and of two
// maxCueLength keys the later, 7, is what is read.
INSTANTIATE_TEST_SUITE_P(
    ImportOptions, AcceptedConfigs,
    testing::Values(
        Accepted{R"([100, 20, [";"]])", {100, 20, {U';'}}},
        Accepted{R"({"maxCueLength": 100, "minCueLength": 20, "splitPunctuation": []})", {100, 20, {}}},
        Accepted{R"({"splitPunctuation": ["—", ",", "—"], "minCueLength": 0, "maxCueLength": 0, "extra": {"x": 1}})",
                 {0, 0, {U'\u2014', U',', U'\u2014'}}},
        Accepted{R"({"maxCueLength": 18446744073709551615, "minCueLength": 500, "splitPunctuation": ["\ud83c\udfad"]})",
                 {18446744073709551615ULL, 500, {U'\U0001F3AD'}}},
        Accepted{R"({"maxCueLength": 1, "maxCueLength": 7, "minCueLength": 2, "splitPunctuation": [" "]})",
                 {7, 2, {U' '}}}),
    [](const auto& info) { return test_name(info.param.json); });

// One input that must be refused, and the exact message it must give.
struct Refused {
    std::string json;
    std::string reason;
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.json; }

class RefusedConfigs : public testing::TestWithParam<Refused> {};

TEST_P(RefusedConfigs, GiveTheReason) {
    const auto read = kivo::text_parse_config_from_value(nlohmann::json::parse(GetParam().json));
    // ASSERT stops here so error() is never read from a value.
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error(), GetParam().reason);
}

// Keys are case-sensitive, so MaxCueLength leaves maxCueLength missing. A negative integer is an
// invalid value but any float is an invalid type, even 1e2, shown as 100.0; 2^64 does not fit an
// integer and is reported as a float. Each splitPunctuation entry must be a string of exactly one
// character. In the array form elements are checked before the length, so [100, "20"] reports the
// string and [-5, 20, [";"], 4] the -5; a short array then names three elements and a long one
// asks for fewer.
INSTANTIATE_TEST_SUITE_P(
    ImportOptions, RefusedConfigs,
    testing::Values(
        Refused{R"({"maxCueLength": 100, "minCueLength": 20})", "missing field `splitPunctuation`"},
        Refused{R"({})", "missing field `maxCueLength`"},
        Refused{R"({"MaxCueLength": 100, "minCueLength": 20, "splitPunctuation": []})", "missing field `maxCueLength`"},
        Refused{R"({"maxCueLength": "140"})", "invalid type: string \"140\", expected usize"},
        Refused{R"({"maxCueLength": -1, "minCueLength": 1, "splitPunctuation": []})",
                "invalid value: integer `-1`, expected usize"},
        Refused{R"({"maxCueLength": 1.5, "minCueLength": 1, "splitPunctuation": []})",
                "invalid type: floating point `1.5`, expected usize"},
        Refused{R"({"maxCueLength": 1e2, "minCueLength": 1, "splitPunctuation": []})",
                "invalid type: floating point `100.0`, expected usize"},
        Refused{R"({"maxCueLength": 18446744073709551616, "minCueLength": 1, "splitPunctuation": []})",
                "invalid type: floating point `1.8446744073709552e19`, expected usize"},
        Refused{R"({"maxCueLength": 1, "minCueLength": null, "splitPunctuation": []})",
                "invalid type: null, expected usize"},
        Refused{R"({"maxCueLength": 1, "minCueLength": true, "splitPunctuation": []})",
                "invalid type: boolean `true`, expected usize"},
        Refused{R"({"maxCueLength": 1, "minCueLength": 2, "splitPunctuation": ";"})",
                "invalid type: string \";\", expected a sequence"},
        Refused{R"({"maxCueLength": 1, "minCueLength": 2, "splitPunctuation": {"a": ";"}})",
                "invalid type: map, expected a sequence"},
        Refused{R"({"maxCueLength": 1, "minCueLength": 2, "splitPunctuation": [";", ";;"]})",
                "invalid value: string \";;\", expected a character"},
        Refused{R"({"maxCueLength": 1, "minCueLength": 2, "splitPunctuation": [""]})",
                "invalid value: string \"\", expected a character"},
        Refused{R"({"maxCueLength": 1, "minCueLength": 2, "splitPunctuation": [59]})",
                "invalid type: integer `59`, expected a character"},
        Refused{R"({"maxCueLength": 1, "minCueLength": 2, "splitPunctuation": [[";"]]})",
                "invalid type: sequence, expected a character"},
        // Present keys are read, in sorted order, before a missing key is reported.
        Refused{R"({"splitPunctuation": 5, "minCueLength": "x"})", "invalid type: string \"x\", expected usize"},
        Refused{R"([100, 20])", "invalid length 2, expected struct TextParseConfig with 3 elements"},
        Refused{R"([])", "invalid length 0, expected struct TextParseConfig with 3 elements"},
        Refused{R"([100, 20, [";"], 4])", "invalid length 4, expected fewer elements in array"},
        Refused{R"([100, "20"])", "invalid type: string \"20\", expected usize"},
        Refused{R"([100, 20, [";"], 4, 5, 6])", "invalid length 6, expected fewer elements in array"},
        Refused{R"([-5, 20, [";"], 4])", "invalid value: integer `-5`, expected usize"},
        Refused{R"("defaults")", "invalid type: string \"defaults\", expected struct TextParseConfig"},
        Refused{R"(140)", "invalid type: integer `140`, expected struct TextParseConfig"},
        Refused{R"(false)", "invalid type: boolean `false`, expected struct TextParseConfig"}),
    [](const auto& info) { return test_name(info.param.json); });

// A value built in code from the literal 90 is stored as a signed integer, unlike a parsed 90; the
// ASSERT makes sure this signed path is the one tested, and a non-negative signed value is taken
// as a length.
TEST(TextParseConfigFromValue, NonNegativeSignedIntegersAreLengths) {
    nlohmann::json value = {{"maxCueLength", 90}, {"minCueLength", 0}, {"splitPunctuation", {";"}}};
    ASSERT_TRUE(value["maxCueLength"].is_number_integer());
    const auto read = kivo::text_parse_config_from_value(value);
    ASSERT_TRUE(read.has_value()) << read.error();
    EXPECT_EQ(*read, (TextParseConfig{90, 0, {U';'}}));
}

}  // namespace
