/*
 * Tests the show-file JSON code: writing a ShowFile, or a loaded show with its path, as one
 * compact line; deep-copying section trees; reading a ShowFile from text; and reading a Show from
 * an already parsed nlohmann::json value. Reading from text yields either a ShowFile, checked by
 * serializing it again, or an error message ending in a line and column. Reading from a value
 * reports messages without a position. Both readers accept objects with keys in any order, skip
 * unknown keys and accept positional arrays, and the text reader shares its nesting limit with
 * kivo::json::parse.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.hpp"
#include "show/show_json.hpp"

namespace {

using kivo::Cue;
using kivo::Section;
using kivo::Show;
using kivo::ShowFile;

// Wraps the out-parameter writer so expectations can compare its output directly; the string
// starts empty, so the result holds only this file's text.
std::string serialized(const ShowFile& file) {
    std::string out;
    kivo::serialize_show_file(file, out);
    return out;
}

// The envelope holds format, version and show; the show holds title, description and its top-level
// sections, each with id, title, child sections and cues.
ShowFile template_show() {
    return {"kivo", 0, {"New Show", "", {Section{"s1", "Scene 1", {}, {Cue{"c1", "Type your first cue here"}}}}}};
}

// Keys are written in field order, not alphabetical order, and no whitespace is added anywhere.
TEST(ShowJsonWriting, WritesTheTemplateAsOneCompactLine) {
    EXPECT_EQ(
        serialized(template_show()),
        R"({"format":"kivo","version":0,"show":{"title":"New Show","description":"","sections":[{"id":"s1","title":"Scene 1","sections":[],"cues":[{"id":"c1","text":"Type your first cue here"}]}]}})");
}

// Child sections and cues are written as [] when empty, at every level, and a show with no
// sections still gets "sections":[].
TEST(ShowJsonWriting, WritesEveryListAlsoWhenEmpty) {
    const ShowFile file{"kivo", 0, {"T", "D", {Section{"a", "A", {Section{"b", "B", {}, {}}}, {}}}}};
    EXPECT_EQ(
        serialized(file),
        R"({"format":"kivo","version":0,"show":{"title":"T","description":"D","sections":[{"id":"a","title":"A","sections":[{"id":"b","title":"B","sections":[],"cues":[]}],"cues":[]}]}})");
    EXPECT_EQ(serialized({"kivo", 0, {"T", "", {}}}),
              R"({"format":"kivo","version":0,"show":{"title":"T","description":"","sections":[]}})");
}

TEST(ShowJsonWriting, EscapesTitles) {
    const ShowFile file{"kivo", 4294967295u, {"q\"b\\t\tu\x1f/s\xc3\xa9", "", {}}};
    EXPECT_EQ(serialized(file),
              "{\"format\":\"kivo\",\"version\":4294967295,\"show\":{\"title\":\"q\\\"b\\\\t\\tu\\u001f/s\xc3\xa9\","
              "\"description\":\"\",\"sections\":[]}}");
}

// The reply nests the whole ShowFile under "showFile" after the path, which is written exactly as
// given.
TEST(ShowJsonWriting, WritesTheLoadedShowReply) {
    std::string out;
    kivo::serialize_loaded_show({"/tmp/a.kivo", {"kivo", 0, {"T", "", {}}}}, out);
    EXPECT_EQ(
        out,
        R"({"path":"/tmp/a.kivo","showFile":{"format":"kivo","version":0,"show":{"title":"T","description":"","sections":[]}}})");
}

// Changing a cue deep inside the original afterwards must not show in the copy, so the clone
// copies every level rather than sharing nodes.
TEST(ShowJsonWriting, CloneSectionsCopiesTheWholeTree) {
    std::vector<Section> original{Section{"a", "A", {Section{"b", "B", {}, {Cue{"c", "x"}}}}, {Cue{"d", "y"}}}};
    auto copy = kivo::clone_sections(original);
    original[0].sections[0].cues[0].text = "changed";
    EXPECT_EQ(copy[0].sections[0].cues[0].text, "x");
    EXPECT_EQ(copy[0].cues[0].id, "d");
}

// ---- reading from text ----

std::string envelope(const std::string& show) { return R"({"format":"kivo","version":0,"show":)" + show + "}"; }

// One text-parsing case. The name becomes the gtest case name, so it must be a valid identifier
// and unique within the suite.
struct TextCase {
    std::string name;
    std::string text;
    std::string expected;  // re-serialized show file, or the message
};

class ParseShowFile : public testing::TestWithParam<TextCase> {};

// A successful parse is compared after being written back out, so defaults filled in for missing
// lists and dropped unknown keys show up in the expected text.
TEST_P(ParseShowFile, ReadsOrRefuses) {
    const auto result = kivo::parse_show_file(GetParam().text);
    if (result) {
        EXPECT_EQ(serialized(*result), GetParam().expected);
    } else {
        EXPECT_EQ(result.error(), GetParam().expected);
    }
}

// Expected text for every case whose show reads as title T, description D and no sections,
// whatever form the input used.
const std::string EMPTY_SHOW = R"({"format":"kivo","version":0,"show":{"title":"T","description":"D","sections":[]}})";

// Columns count from 1, and envelope puts the show value at column 37 because its prefix is 36
// bytes. So MissingTitleFirst points at column 38, the closing brace of the empty object, and a
// type error points at the value's first byte, as 46 for the 5 in TitleNumber. When several fields
// are missing, the first one in declaration order is named. Among wrong values, the first in the
// text is named. 4294967295 is the largest u32 and is read; one more is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseShowFile,
    testing::Values(
        TextCase{"ObjectFormAnyKeyOrder", R"({"show":{"description":"D","title":"T"},"version":0,"format":"kivo"})",
                 EMPTY_SHOW},
        TextCase{
            "OptionalListsDefaultToEmpty",
            envelope(R"({"title":"T","description":"D","sections":[{"id":"s","title":"S"}]})"),
            R"({"format":"kivo","version":0,"show":{"title":"T","description":"D","sections":[{"id":"s","title":"S","sections":[],"cues":[]}]}})"},
        TextCase{"UnknownKeysAreSkipped",
                 envelope(R"({"x":{"deep":[1,{"y":null}]},"title":"T","description":"D","z":[]})"), EMPTY_SHOW},
        TextCase{
            "UnknownKeysInEveryRecordAreGone",
            R"({"a":1,"format":"kivo","version":0,"show":{"title":"T","description":"D","sections":[{"id":"s","b":"x","title":"S","cues":[{"id":"c","c":null,"text":"x"}]}]},"z":{}})",
            R"({"format":"kivo","version":0,"show":{"title":"T","description":"D","sections":[{"id":"s","title":"S","sections":[],"cues":[{"id":"c","text":"x"}]}]}})"},
        TextCase{
            "ArrayForms", R"(["kivo",0,["T","D",[["s","S",[],[["c","x"]]]]]])",
            R"({"format":"kivo","version":0,"show":{"title":"T","description":"D","sections":[{"id":"s","title":"S","sections":[],"cues":[{"id":"c","text":"x"}]}]}})"},
        TextCase{"ShowArrayWithTwoElements", envelope(R"(["T","D"])"), EMPTY_SHOW},
        TextCase{
            "SectionArrayWithThreeElements", envelope(R"(["T","D",[["s","S",[]]]])"),
            R"({"format":"kivo","version":0,"show":{"title":"T","description":"D","sections":[{"id":"s","title":"S","sections":[],"cues":[]}]}})"},
        TextCase{
            "EmptyIdsAreRead",
            envelope(
                R"({"title":"T","description":"D","sections":[{"id":"","title":"","cues":[{"id":"","text":""}]}]})"),
            R"({"format":"kivo","version":0,"show":{"title":"T","description":"D","sections":[{"id":"","title":"","sections":[],"cues":[{"id":"","text":""}]}]}})"},
        TextCase{"LargestVersion", R"({"format":"x","version":4294967295,"show":["T","D"]})",
                 R"({"format":"x","version":4294967295,"show":{"title":"T","description":"D","sections":[]}})"},
        TextCase{"MissingTitleFirst", envelope(R"({})"), "missing field `title` at line 1 column 38"},
        TextCase{"MissingDescription", envelope(R"({"title":"T"})"), "missing field `description` at line 1 column 49"},
        TextCase{"MissingEnvelopeFieldsInOrder", R"({"show":["T","D"]})", "missing field `format` at line 1 column 18"},
        TextCase{"DuplicateTitleEvenWhenEqual",
                 envelope(R"({"title":"T","description":"D","sections":[{"id":"s","title":"S","title":"S"}]})"),
                 "duplicate field `title` at line 1 column 102"},
        TextCase{"DuplicateBeforeItsValueIsLooked", envelope(R"({"title":"T","title":})"),
                 "duplicate field `title` at line 1 column 50"},
        TextCase{"ShowArrayTooShort", envelope(R"(["T"])"),
                 "invalid length 1, expected struct Show with 3 elements at line 1 column 41"},
        TextCase{"ShowArrayTooLong", envelope(R"(["T","D",[],1])"), "trailing characters at line 1 column 49"},
        TextCase{"ShowArrayTrailingComma", envelope(R"(["T","D",[],])"), "trailing comma at line 1 column 49"},
        TextCase{"EmptyCueArray", envelope(R"(["T","D",[["s","S",[],[[]]]]])"),
                 "invalid length 0, expected struct Cue with 2 elements at line 1 column 61"},
        TextCase{"SectionsNull", envelope(R"({"title":"T","description":"D","sections":null})"),
                 "invalid type: null, expected a sequence at line 1 column 79"},
        TextCase{"TitleNumber", envelope(R"({"title":5,"description":"D"})"),
                 "invalid type: integer `5`, expected a string at line 1 column 46"},
        TextCase{"ReportsTheTitleBeforeTheDescription", envelope(R"({"title":1,"description":2})"),
                 "invalid type: integer `1`, expected a string at line 1 column 46"},
        TextCase{"ShowAsString", envelope(R"("abc")"),
                 "invalid type: string \"abc\", expected struct Show at line 1 column 37"},
        TextCase{"CueAsBoolean", envelope(R"(["T","D",[["s","S",[],[true]]]])"),
                 "invalid type: boolean `true`, expected struct Cue at line 1 column 60"},
        TextCase{"SectionsAsMap", envelope(R"(["T","D",{}])"),
                 "invalid type: map, expected a sequence at line 1 column 46"},
        TextCase{"EnvelopeAsSequence", R"([])",
                 "invalid length 0, expected struct ShowFile with 3 elements at line 1 column 2"},
        TextCase{"VersionTooLarge", R"({"format":"kivo","version":4294967296,"show":["T","D"]})",
                 "invalid value: integer `4294967296`, expected u32 at line 1 column 28"},
        TextCase{"VersionNegative", R"({"format":"kivo","version":-1,"show":["T","D"]})",
                 "invalid value: integer `-1`, expected u32 at line 1 column 28"},
        TextCase{"VersionFloat", R"({"format":"kivo","version":0.0,"show":["T","D"]})",
                 "invalid type: floating point `0.0`, expected u32 at line 1 column 28"},
        TextCase{"VersionString", R"({"format":"kivo","version":"0","show":["T","D"]})",
                 "invalid type: string \"0\", expected u32 at line 1 column 28"},
        TextCase{"TrailingText", EMPTY_SHOW + " x", "trailing characters at line 1 column 84"},
        TextCase{"SyntaxInsideSkippedValue", envelope(R"({"title":"T","description":"D","x":[1,]})"),
                 "trailing comma at line 1 column 75"},
        TextCase{"Empty", "", "EOF while parsing a value at line 1 column 1"},
        TextCase{"PositionOnLaterLine", "{\n\"format\": \"kivo\",\n\"version\": 0,\n\"show\": {\"title\": true}\n}",
                 "invalid type: boolean `true`, expected a string at line 4 column 19"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Sections nested `depth` deep; the deepest holds a cue when `cue_at_bottom`.
std::string nested_show_text(int depth, bool cue_at_bottom) {
    // The cue list is used only when k == depth, which is the first pass, because the loop wraps
    // the text from the deepest section outward.
    std::string inner = cue_at_bottom ? R"([{"id":"c","text":"x"}])" : "[]";
    std::string sections = "[]";
    // Each pass wraps the previous text in one more section, so depth 2 gives a section whose only
    // child holds the inner cues.
    for (int k = depth; k >= 1; --k) {
        sections =
            R"([{"id":"s","title":"t","sections":)" + sections + R"(,"cues":)" + (k == depth ? inner : "[]") + "}]";
    }
    // The text before the top-level sections array is 77 bytes, so that array opens at column 78,
    // which the refusal columns below rely on.
    return envelope(R"({"title":"T","description":"","sections":)" + sections + "}");
}

// Containers nest as envelope, show and the top sections array, then one array and one object per
// section, so section k's object is container 2 + 2k. Sixty-two sections reach depth 126, and a
// cue under the 61st section also reaches 126; both are accepted, by the generic parser too.
TEST(ParseShowFileNesting, ReadsSixtyTwoLevelsWithCuesDownToSixtyOne) {
    EXPECT_TRUE(kivo::parse_show_file(nested_show_text(62, false)).has_value());
    EXPECT_TRUE(kivo::parse_show_file(nested_show_text(61, true)).has_value());
    EXPECT_TRUE(kivo::json::parse(nested_show_text(62, false)).has_value());
}

TEST(ParseShowFileNesting, RefusesACueAtSixtyTwoOrASectionAtSixtyThree) {
    // The top-level array opens at column 78 and each level of section adds 34 bytes: the
    // 63rd section's object opens at 2187; inside the 62nd section (at 2153) the cue object
    // opens 44 bytes on.
    const std::pair<std::string, std::string> refused[] = {{nested_show_text(62, true),
                                                            "recursion limit exceeded at line 1 column 2197"},
                                                           {nested_show_text(63, false),
                                                            "recursion limit exceeded at line 1 column 2187"}};
    // Each text reaches a 128th container, the 63rd section's object or the cue object under the
    // 62nd section. The typed and the generic parser must both refuse it at the same byte with the
    // same message.
    for (const auto& [text, message] : refused) {
        const auto typed = kivo::parse_show_file(text);
        ASSERT_FALSE(typed.has_value());
        EXPECT_EQ(typed.error(), message);
        const auto generic = kivo::json::parse(text);
        ASSERT_FALSE(generic.has_value());
        EXPECT_EQ(generic.error(), message);
    }
}

// ---- reading from a value ----

struct ValueCase {
    std::string name;
    std::string value;
    // For a successful read, the expected text is the show wrapped in a "kivo" version 0 envelope;
    // otherwise it is the bare message.
    std::string expected;  // the show re-serialized inside an envelope, or the message
};

class ShowFromValue : public testing::TestWithParam<ValueCase> {};

// The text must first parse as generic JSON; only then is show_from_value tried on the resulting
// value.
TEST_P(ShowFromValue, ReadsOrRefuses) {
    const auto value = kivo::json::parse(GetParam().value);
    ASSERT_TRUE(value.has_value()) << value.error();
    const auto show = kivo::show_from_value(*value);
    if (show) {
        EXPECT_EQ(serialized({"kivo", 0, *show}), GetParam().expected);
    } else {
        EXPECT_EQ(show.error(), GetParam().expected);
    }
}

// Messages here carry no position. The parsed object keeps its keys sorted, so when both are
// wrong, description is reported before title, unlike the text reader. A too-long array reads
// "expected fewer elements in array" rather than trailing characters. CueMissingText mixes an
// array show with object sections.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShowFromValue,
    testing::Values(
        ValueCase{"Object", R"({"title":"T","description":"D","extra":1})", EMPTY_SHOW},
        ValueCase{"ArrayOfTwo", R"(["T","D"])", EMPTY_SHOW},
        ValueCase{
            "UnknownKeysInSectionsAndCuesAreGone",
            R"({"title":"T","description":"D","sections":[{"id":"s","b":[1],"title":"S","cues":[{"c":{},"id":"c","text":"x"}]}]})",
            R"({"format":"kivo","version":0,"show":{"title":"T","description":"D","sections":[{"id":"s","title":"S","sections":[],"cues":[{"id":"c","text":"x"}]}]}})"},
        ValueCase{
            "NestedArrayForms", R"(["T","D",[["s","S",[["t","U"]],[["c","x"]]]]])",
            R"({"format":"kivo","version":0,"show":{"title":"T","description":"D","sections":[{"id":"s","title":"S","sections":[{"id":"t","title":"U","sections":[],"cues":[]}],"cues":[{"id":"c","text":"x"}]}]}})"},
        ValueCase{"ArrayOfOne", R"(["T"])", "invalid length 1, expected struct Show with 3 elements"},
        ValueCase{"ArrayOfFour", R"(["T","D",[],1])", "invalid length 4, expected fewer elements in array"},
        ValueCase{"SortedKeysDecideTheFault", R"({"title":1,"description":2})",
                  "invalid type: integer `2`, expected a string"},
        ValueCase{"MissingTitle", R"({})", "missing field `title`"},
        ValueCase{"MissingDescription", R"({"title":"T"})", "missing field `description`"},
        ValueCase{"SectionsNull", R"({"title":"T","description":"D","sections":null})",
                  "invalid type: null, expected a sequence"},
        ValueCase{"CueMissingText", R"(["T","D",[{"id":"s","title":"S","cues":[{"id":"c"}]}]])",
                  "missing field `text`"},
        ValueCase{"ShowAsNumber", R"(1.5)", "invalid type: floating point `1.5`, expected struct Show"},
        ValueCase{"SectionAsString", R"(["T","D",["x"]])", "invalid type: string \"x\", expected struct Section"}),
    [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

// show_from_value reads 300 nested sections, far past the 62 that the text readers allow.
TEST(ShowFromValueNesting, HasNoLimitOfItsOwn) {
    nlohmann::json sections = nlohmann::json::array();
    for (int i = 0; i < 300; ++i) {
        nlohmann::json section = {{"id", "s"}, {"title", "t"}};
        // Each pass moves the tree built so far into a new outer section, so after 300 passes the
        // outermost array holds a chain 300 deep without copying the growing tree.
        section["sections"] = std::move(sections);
        sections = nlohmann::json::array({std::move(section)});
    }
    const nlohmann::json show = {{"title", "T"}, {"description", ""}, {"sections", std::move(sections)}};
    const auto read = kivo::show_from_value(show);
    ASSERT_TRUE(read.has_value()) << read.error();
    int depth = 0;
    // Follows the first child at each level until it reaches an empty sections list, counting one
    // per level.
    for (const auto* level = &read->sections; !level->empty(); level = &(*level)[0].sections) ++depth;
    EXPECT_EQ(depth, 300);
}

}  // namespace
