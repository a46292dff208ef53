/*
 * Tests kivo::json, the reader and writer used for show files and command arguments. parse turns
 * text into an nlohmann::json value, or into an error naming the fault with its line and column,
 * both counted from 1. to_compact writes a value back, describe names a value as the error
 * messages do, and write_string escapes one string. The *_from_value helpers check a value's type
 * and range. The parameterised suites pair each input with its exact expected text, and each
 * case's name field becomes the test's name.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.hpp"

namespace {

using kivo::json::parse;

// One refused input. Its name must be unique and use only letters, digits and underscores, as
// gtest requires of parameter names.
struct BadText {
    std::string name;
    std::string text;
    std::string message;
};

class JsonReaderRefuses : public testing::TestWithParam<BadText> {};

TEST_P(JsonReaderRefuses, WithMessageAndPosition) {
    const auto result = parse(GetParam().text);
    // ASSERT stops the test before error() is read from a value that parsed.
    ASSERT_FALSE(result.has_value()) << GetParam().text;
    EXPECT_EQ(result.error(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, JsonReaderRefuses,
    testing::Values(
        BadText{"empty_text", "", "EOF while parsing a value at line 1 column 1"},
        BadText{"only_white_space", "   \n  ", "EOF while parsing a value at line 2 column 3"},
        BadText{"text_after_the_value", "{\"a\":1} x", "trailing characters at line 1 column 9"},
        BadText{"second_value", "1 2", "trailing characters at line 1 column 3"},
        BadText{"trailing_comma_in_a_list", "[1,]", "trailing comma at line 1 column 4"},
        BadText{"trailing_comma_in_an_object", "{\"a\":1,}", "trailing comma at line 1 column 8"},
        BadText{"list_items_without_a_comma", "[1 2]", "expected `,` or `]` at line 1 column 4"},
        BadText{"members_without_a_comma", "{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        BadText{"key_without_a_colon", "{\"a\" 1}", "expected `:` at line 1 column 6"},
        BadText{"number_as_a_key", "{1:2}", "key must be a string at line 1 column 2"},
        BadText{"unclosed_list", "[", "EOF while parsing a list at line 1 column 2"},
        BadText{"key_without_its_value", "{\"a\":", "EOF while parsing a value at line 1 column 6"},
        BadText{"unclosed_object", "{\"a\":1", "EOF while parsing an object at line 1 column 7"},
        BadText{"unclosed_string", "\"abc", "EOF while parsing a string at line 1 column 5"},
        BadText{"tab_in_a_string", "\"a\tb\"",
                "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        BadText{"unknown_escape", "\"\\x\"", "invalid escape at line 1 column 3"},
        BadText{"bad_hex_digit_in_an_escape", "\"\\u12g4\"", "invalid escape at line 1 column 6"},
        BadText{"lone_leading_surrogate", "\"\\ud800x\"", "lone leading surrogate in hex escape at line 1 column 8"},
        BadText{"lone_trailing_surrogate", "\"\\udc00\"", "invalid unicode code point at line 1 column 2"},
        BadText{"invalid_utf8_in_a_string", "\"a\xff\"", "invalid unicode code point at line 1 column 3"},
        BadText{"true_cut_short", "tru", "EOF while parsing a value at line 1 column 4"},
        BadText{"misspelt_true", "trux", "expected ident at line 1 column 4"},
        BadText{"null_cut_short", "nul", "EOF while parsing a value at line 1 column 4"},
        BadText{"bare_word_in_a_list", "[x]", "expected value at line 1 column 2"},
        BadText{"byte_order_mark", "\xef\xbb\xbf{}", "expected value at line 1 column 1"},
        BadText{"leading_zero", "01", "invalid number at line 1 column 2"},
        BadText{"lone_minus", "-", "EOF while parsing a value at line 1 column 2"},
        BadText{"minus_before_a_letter", "-a", "invalid number at line 1 column 2"},
        BadText{"no_digit_after_the_point", "1.", "EOF while parsing a value at line 1 column 3"},
        BadText{"exponent_right_after_the_point", "1.e5", "invalid number at line 1 column 3"},
        BadText{"no_digit_in_the_exponent", "1e", "EOF while parsing a value at line 1 column 3"},
        BadText{"number_out_of_range", "1e400", "number out of range at line 1 column 1"},
        BadText{"exponent_at_the_largest_long", "[1e0009223372036854775807]", "number out of range at line 1 column 2"},
        BadText{"double_comma_on_line_3", "{\n  \"a\": [1,\n  2,,]\n}", "expected value at line 3 column 5"},
        BadText{"form_feed_is_no_white_space", "\f1", "expected value at line 1 column 1"}),
    [](const auto& info) { return info.param.name; });

// One accepted input and the exact text to_compact writes for it.
struct GoodText {
    std::string name;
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
    testing::Values(GoodText{"white_space_everywhere", " \t\r\n{ \"b\" : 1 , \"a\" : [ true , false , null ] } \n",
                             "{\"a\":[true,false,null],\"b\":1}"},
                    // Keys come out in byte order and the last of repeated keys wins.
                    GoodText{"keys_in_byte_order_last_repeat_wins", "{\"b\":1,\"B\":2,\"a\":3,\"b\":4}",
                             "{\"B\":2,\"a\":3,\"b\":4}"},
                    GoodText{"integers_at_their_limits",
                             "[0,-0,1.0,0.0,-5,18446744073709551615,18446744073709551616,-9223372036854775808]",
                             "[0,-0.0,1.0,0.0,-5,18446744073709551615,1.8446744073709552e19,-9223372036854775808]"},
                    GoodText{"exponents", "[1.5e3,2E-2,1e-400]", "[1500.0,0.02,0.0]"},
                    // The shortest text that reads back, with no sign or padding in the exponent.
                    GoodText{"shortest_text_that_reads_back", "[1e-7,1E16,1.5,1e300,-2.5e-8,1e-100,0.1]",
                             "[1e-7,1e16,1.5,1e300,-2.5e-8,1e-100,0.1]"},
                    GoodText{"escapes", "\"\\u00e9\\ud83d\\ude00\\/\\b\\f\\n\\r\\t\\\"\\\\\"",
                             "\"é😀/\\b\\f\\n\\r\\t\\\"\\\\\""},
                    GoodText{"control_characters_and_delete", "\"\\u0000\\u001b\\u007f\"", "\"\\u0000\\u001b\x7f\""},
                    GoodText{"empty_list", "[]", "[]"}, GoodText{"empty_object", "{}", "{}"}),
    [](const auto& info) { return info.param.name; });

// Depth n gives 2n bytes with the n-th opening bracket at column n, so a refusal's column equals
// the depth that broke the bound.
std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The default bound: 127 nested lists are read, and the 128th is refused at the column where it
// opens.
TEST(JsonReader, AllowsOneHundredTwentySevenOpenContainers) {
    EXPECT_TRUE(parse(nested_arrays(127)).has_value());
    const auto refused = parse(nested_arrays(128));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "recursion limit exceeded at line 1 column 128");
}

// Objects and arrays share one count: 64 pairs make 128 open containers, one past the default
// bound.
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
    // The argument bound admits 4096 open containers and refuses the 4097th, the same column
    // kivo-invoke reports for deep argument text.
    EXPECT_TRUE(parse(nested_arrays(4096), kivo::json::ARGUMENT_MAX_OPEN_CONTAINERS).has_value());
    const auto refused = parse(nested_arrays(4097), kivo::json::ARGUMENT_MAX_OPEN_CONTAINERS);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), "recursion limit exceeded at line 1 column 4097");
}

TEST(JsonReader, ReadsNumbersAsUnsignedNegativeOrFloating) {
    // A non-negative integer reads as unsigned, a negative one as signed, and any point makes it
    // floating. The typed helpers' messages below follow these kinds.
    const auto value = parse("[7,-7,7.0]");
    ASSERT_TRUE(value.has_value());
    EXPECT_TRUE((*value)[0].is_number_unsigned());
    EXPECT_EQ((*value)[1].type(), nlohmann::json::value_t::number_integer);
    EXPECT_TRUE((*value)[2].is_number_float());
}

struct Described {
    std::string name;
    std::string text;
    std::string description;
};

class JsonDescribe : public testing::TestWithParam<Described> {};

TEST_P(JsonDescribe, NamesFoundValues) {
    const auto value = parse(GetParam().text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(kivo::json::describe(*value), GetParam().description);
}

// describe writes numbers as to_compact does, so floating values keep their point or exponent.
// Strings appear quoted, and lists and objects are named without their contents.
INSTANTIATE_TEST_SUITE_P(Kinds, JsonDescribe,
                         testing::Values(Described{"null", "null", "null"},
                                         Described{"boolean", "true", "boolean `true`"},
                                         Described{"integer", "5", "integer `5`"},
                                         Described{"negative_integer", "-5", "integer `-5`"},
                                         Described{"floating_point", "1.5", "floating point `1.5`"},
                                         Described{"floating_point_zero", "0.0", "floating point `0.0`"},
                                         Described{"floating_point_with_exponent", "1e-7", "floating point `1e-7`"},
                                         Described{"string", "\"abc\"", "string \"abc\""},
                                         Described{"sequence", "[1]", "sequence"}, Described{"map", "{}", "map"}),
                         [](const auto& info) { return info.param.name; });

TEST(JsonWriter, EscapesExactlyTheTable) {
    // Every byte below 0x20 goes into one string, followed by quote, backslash, solidus, delete
    // and a two-byte UTF-8 letter.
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
    // A wrong kind is an invalid type, and an integer out of range is an invalid value. 0.0 is a
    // type error for u32 even though it is whole, while 4294967295, the largest u32, passes.
    EXPECT_EQ(string_from_value(nlohmann::json(5u)).error(), "invalid type: integer `5`, expected a string");
    EXPECT_EQ(bool_from_value(nlohmann::json("yes")).error(), "invalid type: string \"yes\", expected a boolean");
    EXPECT_EQ(*u32_from_value(nlohmann::json(4294967295u)), 4294967295u);
    EXPECT_EQ(u32_from_value(nlohmann::json(4294967296u)).error(), "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(u32_from_value(nlohmann::json(-1)).error(), "invalid value: integer `-1`, expected u32");
    EXPECT_EQ(u32_from_value(nlohmann::json(0.0)).error(), "invalid type: floating point `0.0`, expected u32");
}

}  // namespace
