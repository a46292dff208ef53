#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.hpp"

namespace {

using kivo::json::parse;

struct BadText {
    std::string text;
    std::string message;
};

class JsonReaderRefuses : public testing::TestWithParam<BadText> {};

TEST_P(JsonReaderRefuses, WithMessageAndPosition) {
    const auto result = parse(GetParam().text);
    ASSERT_FALSE(result.has_value()) << GetParam().text;
    EXPECT_EQ(result.error(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, JsonReaderRefuses,
    testing::Values(
        BadText{"", "EOF while parsing a value at line 1 column 1"},
        BadText{"   \n  ", "EOF while parsing a value at line 2 column 3"},
        BadText{"{\"a\":1} x", "trailing characters at line 1 column 9"},
        BadText{"1 2", "trailing characters at line 1 column 3"},
        BadText{"[1,]", "trailing comma at line 1 column 4"},
        BadText{"{\"a\":1,}", "trailing comma at line 1 column 8"},
        BadText{"[1 2]", "expected `,` or `]` at line 1 column 4"},
        BadText{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        BadText{"{\"a\" 1}", "expected `:` at line 1 column 6"},
        BadText{"{1:2}", "key must be a string at line 1 column 2"},
        BadText{"[", "EOF while parsing a list at line 1 column 2"},
        BadText{"{\"a\":", "EOF while parsing a value at line 1 column 6"},
        BadText{"{\"a\":1", "EOF while parsing an object at line 1 column 7"},
        BadText{"\"abc", "EOF while parsing a string at line 1 column 5"},
        BadText{"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        BadText{"\"\\x\"", "invalid escape at line 1 column 3"},
        BadText{"\"\\u12g4\"", "invalid escape at line 1 column 6"},
        BadText{"\"\\ud800x\"", "lone leading surrogate in hex escape at line 1 column 8"},
        BadText{"\"\\udc00\"", "invalid unicode code point at line 1 column 2"},
        BadText{"\"a\xff\"", "invalid unicode code point at line 1 column 3"},
        BadText{"tru", "EOF while parsing a value at line 1 column 4"},
        BadText{"trux", "expected ident at line 1 column 4"},
        BadText{"nul", "EOF while parsing a value at line 1 column 4"},
        BadText{"[x]", "expected value at line 1 column 2"},
        BadText{"\xef\xbb\xbf{}", "expected value at line 1 column 1"},
        BadText{"01", "invalid number at line 1 column 2"},
        BadText{"-", "EOF while parsing a value at line 1 column 2"},
        BadText{"-a", "invalid number at line 1 column 2"},
        BadText{"1.", "EOF while parsing a value at line 1 column 3"},
        BadText{"1.e5", "invalid number at line 1 column 3"},
        BadText{"1e", "EOF while parsing a value at line 1 column 3"},
        BadText{"1e400", "number out of range at line 1 column 1"},
        BadText{"{\n  \"a\": [1,\n  2,,]\n}", "expected value at line 3 column 5"},
        BadText{"\f1", "expected value at line 1 column 1"}));

struct GoodText {
    std::string text;
    std::string compact;
};

class JsonReaderReads : public testing::TestWithParam<GoodText> {};

TEST_P(JsonReaderReads, AndWritesCompactly) {
    const auto result = parse(GetParam().text);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(kivo::json::to_compact(*result), GetParam().compact);
}

INSTANTIATE_TEST_SUITE_P(
    Values, JsonReaderReads,
    testing::Values(
        GoodText{" \t\r\n{ \"b\" : 1 , \"a\" : [ true , false , null ] } \n", "{\"a\":[true,false,null],\"b\":1}"},
        // Keys come out in byte order and the last of repeated keys wins.
        GoodText{"{\"b\":1,\"B\":2,\"a\":3,\"b\":4}", "{\"B\":2,\"a\":3,\"b\":4}"},
        GoodText{"[0,-0,1.0,0.0,-5,18446744073709551615,18446744073709551616,-9223372036854775808]",
                 "[0,-0.0,1.0,0.0,-5,18446744073709551615,1.8446744073709552e19,-9223372036854775808]"},
        GoodText{"[1.5e3,2E-2,1e-400]", "[1500.0,0.02,0.0]"},
        // The shortest text that reads back, with no sign or padding in the exponent.
        GoodText{"[1e-7,1E16,1.5,1e300,-2.5e-8,1e-100,0.1]", "[1e-7,1e16,1.5,1e300,-2.5e-8,1e-100,0.1]"},
        GoodText{"\"\\u00e9\\ud83d\\ude00\\/\\b\\f\\n\\r\\t\\\"\\\\\"", "\"é😀/\\b\\f\\n\\r\\t\\\"\\\\\""},
        GoodText{"\"\\u0000\\u001b\\u007f\"", "\"\\u0000\\u001b\x7f\""},
        GoodText{"[]", "[]"},
        GoodText{"{}", "{}"}));

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonReader, AllowsOneHundredTwentySevenOpenContainers) {
    EXPECT_TRUE(parse(nested_arrays(127)).has_value());
    const auto refused = parse(nested_arrays(128));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "recursion limit exceeded at line 1 column 128");
}

TEST(JsonReader, CountsObjectsAndArraysTogether) {
    std::string text;
    for (int i = 0; i < 64; ++i) text += "{\"a\":[";
    text += "1";
    for (int i = 0; i < 64; ++i) text += "]}";
    const auto refused = parse(text);
    ASSERT_FALSE(refused.has_value());
    // The 128th container is the 64th array, after 63 pairs of 6 bytes and one object.
    EXPECT_EQ(refused.error(), "recursion limit exceeded at line 1 column 384");
}

TEST(JsonReader, TakesAHigherBoundForCommandArguments) {
    EXPECT_TRUE(parse(nested_arrays(4096), kivo::json::ARGUMENT_MAX_OPEN_CONTAINERS).has_value());
    const auto refused = parse(nested_arrays(4097), kivo::json::ARGUMENT_MAX_OPEN_CONTAINERS);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "recursion limit exceeded at line 1 column 4097");
}

TEST(JsonReader, ReadsNumbersAsUnsignedNegativeOrFloating) {
    const auto value = parse("[7,-7,7.0]");
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE((*value)[0].is_number_unsigned());
    EXPECT_EQ((*value)[1].type(), nlohmann::json::value_t::number_integer);
    EXPECT_TRUE((*value)[2].is_number_float());
}

struct Described {
    std::string text;
    std::string description;
};

class JsonDescribe : public testing::TestWithParam<Described> {};

TEST_P(JsonDescribe, NamesFoundValues) {
    const auto value = parse(GetParam().text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(kivo::json::describe(*value), GetParam().description);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JsonDescribe,
                         testing::Values(Described{"null", "null"}, Described{"true", "boolean `true`"},
                                         Described{"5", "integer `5`"}, Described{"-5", "integer `-5`"},
                                         Described{"1.5", "floating point `1.5`"},
                                         Described{"0.0", "floating point `0.0`"},
                                         Described{"1e-7", "floating point `1e-7`"},
                                         Described{"\"abc\"", "string \"abc\""}, Described{"[1]", "sequence"},
                                         Described{"{}", "map"}));

TEST(JsonWriter, EscapesExactlyTheTable) {
    std::string all;
    for (int c = 0; c < 0x20; ++c) all.push_back(static_cast<char>(c));
    all += "\"\\/\x7f\xc3\xa9";
    std::string out;
    kivo::json::write_string(out, all);
    EXPECT_EQ(out,
              "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
              "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c\\u001d"
              "\\u001e\\u001f\\\"\\\\/\x7f\xc3\xa9\"");
}

TEST(JsonTypedValues, ReportWrongTypesAndRanges) {
    using namespace kivo::json;
    EXPECT_EQ(string_from_value(nlohmann::json(5u)).error(), "invalid type: integer `5`, expected a string");
    EXPECT_EQ(bool_from_value(nlohmann::json("yes")).error(), "invalid type: string \"yes\", expected a boolean");
    EXPECT_EQ(*u32_from_value(nlohmann::json(4294967295u)), 4294967295u);
    EXPECT_EQ(u32_from_value(nlohmann::json(4294967296u)).error(), "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(u32_from_value(nlohmann::json(-1)).error(), "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(u32_from_value(nlohmann::json(0.0)).error(), "invalid type: floating point `0.0`, expected u32");
}

}  // namespace
