/*
 * Tests the JSON Schema checking of show files. validate_show_file checks a parsed value against
 * the built-in schema. On failure it returns "Show file is invalid:" followed by one line per
 * finding, each a path from $ and a message, in the order the walk finds them.
 * validate_against_schema applies the keywords type, const, minLength, minItems, items, required,
 * additionalProperties and $ref to a value and appends findings to a list. The root schema is
 * passed separately so $ref pointers resolve against it. The last test checks the schema text
 * itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/json.hpp"
#include "show/schema.hpp"

namespace {

// Throws on text that does not parse, so a malformed case fails as an exception instead of being
// checked as data.
nlohmann::json parsed(const std::string& text) {
    auto value = kivo::json::parse(text);
    if (!value) throw std::runtime_error(value.error());
    return *value;
}

struct SchemaCase {
    std::string name;
    std::string text;
    // The expected lines without the header; an empty list means the file must be accepted.
    std::vector<std::string> findings;  // empty: valid
};

class ValidateShowFile : public testing::TestWithParam<SchemaCase> {};

// The expected error is rebuilt from the header and the findings joined with newlines, so the
// count and order of findings must match exactly.
TEST_P(ValidateShowFile, ReportsEveryFindingInWalkOrder) {
    const auto result = kivo::validate_show_file(parsed(GetParam().text));
    if (GetParam().findings.empty()) {
        EXPECT_TRUE(result.has_value()) << result.error();
        return;
    }
    ASSERT_FALSE(result.has_value());
    std::string expected = "Show file is invalid:";
    for (const auto& line : GetParam().findings) expected += "\n" + line;
    EXPECT_EQ(result.error(), expected);
}

std::string file_with_show(const std::string& show) { return R"({"format":"kivo","version":0,"show":)" + show + "}"; }

// Findings come in walk order. Required fields come first, in the schema's listed order. Present
// properties follow, in the parsed object's sorted key order, each checked in full before the
// next. Unknown keys come last. So SeveralFaultsInWalkOrder gives format, show, version and
// finally 'extra'. const compares type as well as value, so 0.0 fails against 0. minLength counts
// characters, so a single two-byte character meets a minimum of 1. For a duplicated key, the
// parsed value keeps the last one.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValidateShowFile,
    testing::Values(
        SchemaCase{
            "WellFormed",
            file_with_show(
                R"({"title":"T","description":"","sections":[{"id":"s","title":"","sections":[{"id":"t","title":"x"}],"cues":[{"id":"c","text":""}]}]})"),
            {}},
        SchemaCase{"ShowWithoutSections", file_with_show(R"({"title":"T","description":""})"), {}},
        SchemaCase{"OneNonAsciiCharacterIsLongEnough",
                   file_with_show(R"({"title":"T","description":"","sections":[{"id":"é","title":""}]})"),
                   {}},
        SchemaCase{"EmptyObject",
                   "{}",
                   {"$: missing required field 'format'", "$: missing required field 'version'",
                    "$: missing required field 'show'"}},
        SchemaCase{"RootArray", "[1,2]", {"$: expected type 'object'"}},
        SchemaCase{"RootString", "\"kivo\"", {"$: expected type 'object'"}},
        SchemaCase{"RootNumber", "0", {"$: expected type 'object'"}},
        SchemaCase{"VersionOne",
                   R"({"format":"kivo","version":1,"show":{"title":"T","description":""}})",
                   {"$.version: expected constant 0, found 1"}},
        SchemaCase{"VersionFloatZero",
                   R"({"format":"kivo","version":0.0,"show":{"title":"T","description":""}})",
                   {"$.version: expected constant 0, found 0.0"}},
        SchemaCase{"VersionTiny",
                   R"({"format":"kivo","version":1e-7,"show":{"title":"T","description":""}})",
                   {"$.version: expected constant 0, found 1e-7"}},
        SchemaCase{"VersionString",
                   R"({"format":"kivo","version":"0","show":{"title":"T","description":""}})",
                   {"$.version: expected constant 0, found \"0\""}},
        SchemaCase{"FormatNumber",
                   R"({"format":5,"version":0,"show":{"title":"T","description":""}})",
                   {"$.format: expected constant \"kivo\", found 5"}},
        SchemaCase{"FormatNull",
                   R"({"format":null,"version":0,"show":{"title":"T","description":""}})",
                   {"$.format: expected constant \"kivo\", found null"}},
        SchemaCase{"ShowArray", file_with_show(R"(["T","",[{"id":""}]])"), {"$.show: expected type 'object'"}},
        SchemaCase{"EmptySectionId",
                   file_with_show(R"({"title":"T","description":"","sections":[{"id":"","title":""}]})"),
                   {"$.show.sections[0].id: must be at least 1 characters"}},
        SchemaCase{"SectionsNull",
                   file_with_show(R"({"title":"T","description":"","sections":null})"),
                   {"$.show.sections: expected type 'array'"}},
        SchemaCase{
            "ExtraCueMember",
            file_with_show(
                R"({"title":"T","description":"","sections":[{"id":"s","title":"","cues":[{"id":"a","text":""},{"id":"b","text":""},{"id":"c","text":"","note":1}]}]})"),
            {"$.show.sections[0].cues[2]: unexpected field 'note'"}},
        SchemaCase{"ExtraRootKeyIsNotEscaped",
                   R"({"format":"kivo","version":0,"show":{"title":"T","description":""},"a.b":1})",
                   {"$: unexpected field 'a.b'"}},
        SchemaCase{"TitleNumber",
                   file_with_show(R"({"title":5,"description":""})"),
                   {"$.show.title: expected type 'string'"}},
        SchemaCase{
            "SeveralFaultsInWalkOrder",
            R"({"format":"x","version":1,"extra":true,"show":{"title":"T","description":"","sections":[{"id":"","title":""}]}})",
            {"$.format: expected constant \"kivo\", found \"x\"",
             "$.show.sections[0].id: must be at least 1 characters", "$.version: expected constant 0, found 1",
             "$: unexpected field 'extra'"}},
        SchemaCase{
            "ShowFindingOrder",
            file_with_show(
                R"({"sections":[{"title":1,"sections":[{"id":"x","title":"","zz":0}],"id":2,"cues":[{"text":3}],"q":0}],"x":0})"),
            {"$.show: missing required field 'title'", "$.show: missing required field 'description'",
             "$.show.sections[0].cues[0]: missing required field 'id'",
             "$.show.sections[0].cues[0].text: expected type 'string'", "$.show.sections[0].id: expected type 'string'",
             "$.show.sections[0].sections[0]: unexpected field 'zz'",
             "$.show.sections[0].title: expected type 'string'", "$.show.sections[0]: unexpected field 'q'",
             "$.show: unexpected field 'x'"}},
        SchemaCase{"LastOfDuplicatedKeysIsValidated",
                   R"({"format":"kivo","version":1,"version":0,"show":{"title":"T","description":""}})",
                   {}}),
    [](const testing::TestParamInfo<SchemaCase>& info) { return info.param.name; });

struct NodeCase {
    std::string name;
    std::string data;
    std::string schema;
    // Expected findings as the raw list, with no header, since validate_against_schema only
    // appends to a vector.
    std::vector<std::string> findings;
};

class ValidateAgainstSchema : public testing::TestWithParam<NodeCase> {};

// The schema serves both as the node being checked and as the root for $ref, and the path starts
// at $, so findings read like those of the show-file walk.
TEST_P(ValidateAgainstSchema, AppliesTheKeywords) {
    const auto schema = parsed(GetParam().schema);
    std::vector<std::string> findings;
    kivo::validate_against_schema(parsed(GetParam().data), schema, schema, kivo::JsonPath::root(), findings);
    EXPECT_EQ(findings, GetParam().findings);
}

// A type mismatch ends the checks on that node, while other failures let the remaining keywords
// run. Unknown type names match nothing. Type arrays, non-integer minLength, the array form of
// items and schema-valued additionalProperties check nothing. $ref replaces its siblings and
// resolves only "#" or "" for the root, or "#/" pointers into the root schema. These unescape ~1
// to / and ~0 to ~ as JSON Pointer does, and "+01" indexes element 1. Out-of-range, negative or
// scalar steps give "unable to resolve".
INSTANTIATE_TEST_SUITE_P(
    Keywords, ValidateAgainstSchema,
    testing::Values(
        NodeCase{"EmptySchemaChecksNothing", "5", "{}", {}},
        NodeCase{"IntegerIsNotFloat", "1.0", R"({"type":"integer"})", {"$: expected type 'integer'"}},
        NodeCase{"NegativeIsInteger", "-3", R"({"type":"integer"})", {}},
        NodeCase{"NumberTakesBoth", "[1,1.5]", R"({"items":{"type":"number"}})", {}},
        NodeCase{"UnknownTypeNameMatchesNothing", "1", R"({"type":"Integer"})", {"$: expected type 'Integer'"}},
        NodeCase{"TypeArrayIsIgnored", "1", R"({"type":["string"]})", {}},
        NodeCase{"TypeMismatchStopsTheNode", "\"\"", R"({"type":"number","const":1})", {"$: expected type 'number'"}},
        NodeCase{"ConstGoesOn",
                 "\"\"",
                 R"({"const":"a","minLength":1})",
                 {"$: expected constant \"a\", found \"\"", "$: must be at least 1 characters"}},
        NodeCase{"ConstPrintsSortedCompactObjects",
                 R"({"b":[1,0.0],"a":null})",
                 R"({"const":{"a":1}})",
                 {"$: expected constant {\"a\":1}, found {\"a\":null,\"b\":[1,0.0]}"}},
        NodeCase{"ConstObjectsEqual", R"({"b":[1],"a":"x"})", R"({"const":{"a":"x","b":[1]}})", {}},
        NodeCase{"MinLengthCountsCharacters", "\"éé\"", R"({"minLength":3})", {"$: must be at least 3 characters"}},
        NodeCase{"MinLengthIgnoresFloats", "\"\"", R"({"minLength":1.0})", {}},
        NodeCase{"MinItems", "[1]", R"({"minItems":2})", {"$: expected at least 2 items"}},
        NodeCase{"ArrayFormOfItemsChecksNothing", "[1]", R"({"items":[{"type":"string"}]})", {}},
        NodeCase{"RequiredSkipsNonStrings", "{}", R"({"required":[1,"a"]})", {"$: missing required field 'a'"}},
        NodeCase{"NoPropertiesReportsEveryKey",
                 R"({"b":1,"a":2})",
                 R"({"additionalProperties":false})",
                 {"$: unexpected field 'a'", "$: unexpected field 'b'"}},
        NodeCase{"AdditionalPropertiesSchemaChecksNothing",
                 R"({"b":1})",
                 R"({"additionalProperties":{"type":"string"}})",
                 {}},
        NodeCase{"RefToRoot", "[[1]]", R"({"type":"array","items":{"$ref":"#"}})", {"$[0][0]: expected type 'array'"}},
        NodeCase{"RefEmptyIsRoot", "[1]", R"({"type":"array","items":{"$ref":""}})", {"$[0]: expected type 'array'"}},
        NodeCase{"RefIgnoresSiblings", "1", R"({"$ref":"#/d","type":"string","d":{}})", {}},
        NodeCase{"RefNotAStringIsIgnored", "1", R"({"$ref":5,"type":"string"})", {"$: expected type 'string'"}},
        NodeCase{"RefEscapes",
                 "1",
                 R"({"$ref":"#/a~1b/~0c","a/b":{"~c":{"type":"string"}}})",
                 {"$: expected type 'string'"}},
        NodeCase{"RefArrayIndexWithPlus",
                 "1",
                 R"({"$ref":"#/l/+01","l":[{},{"type":"null"}]})",
                 {"$: expected type 'null'"}},
        NodeCase{"RefIndexOutOfRange", "1", R"({"$ref":"#/l/2","l":[{}]})", {"$: unable to resolve $ref '#/l/2'"}},
        NodeCase{"RefNegativeIndex", "1", R"({"$ref":"#/l/-1","l":[{}]})", {"$: unable to resolve $ref '#/l/-1'"}},
        NodeCase{"RefWithoutSlash", "1", R"({"$ref":"#definitions"})", {"$: unable to resolve $ref '#definitions'"}},
        NodeCase{"RefWithSecondHash", "1", R"({"$ref":"##/a","a":{}})", {"$: unable to resolve $ref '##/a'"}},
        NodeCase{"RefOtherDocument", "1", R"({"$ref":"other.json#/a"})", {"$: unable to resolve $ref 'other.json#/a'"}},
        NodeCase{"RefTrailingSlashIsEmptyToken",
                 "1",
                 R"({"$ref":"#/a/","a":{"":{"type":"null"}}})",
                 {"$: expected type 'null'"}},
        NodeCase{"RefIntoScalar", "1", R"({"$ref":"#/a/b","a":3})", {"$: unable to resolve $ref '#/a/b'"}}),
    [](const testing::TestParamInfo<NodeCase>& info) { return info.param.name; });

// The schema text is embedded as SHOW_FILE_SCHEMA. It declares draft-07, requires the three
// envelope fields in that order, and its version const parses as an unsigned number.
TEST(ShowFileSchema, CarriesTheDraftSevenSchema) {
    const auto schema = parsed(std::string(kivo::SHOW_FILE_SCHEMA));
    EXPECT_EQ(schema["$schema"], "http://json-schema.org/draft-07/schema#");
    EXPECT_EQ(schema["title"], "ShowFile");
    EXPECT_EQ(schema["properties"]["format"]["description"], "Always \"kivo\" for valid show files.");
    EXPECT_EQ(schema["required"], nlohmann::json::parse(R"(["format","version","show"])"));
    EXPECT_TRUE(schema["properties"]["version"]["const"].is_number_unsigned());
}

}  // namespace
