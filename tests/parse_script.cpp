/*
 * Checks how kivo::parse_script_text turns script text into a tree of Section values, with acts
 * holding scenes beside top-level scenes and divisions, and each section carrying its cues. The
 * helpers finish_scene and finish_act, which close the open scene or act into their parent, are
 * also tested on their own. The outline helpers flatten a tree into strings without ids, so each
 * case compares structure and cue text in one EXPECT_EQ. collect_ids is used separately to check
 * that every section and cue gets its own well-formed id.
 */
#include "show/parse.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using kivo::Section;
using kivo::TextParseConfig;

// The tree without ids: title{cue|cue}[child, child], children after cues.
std::string outline(const Section& s) {
    std::string out = s.title + "{";
    // The separator goes before every cue but the first, so cues "a" and "b" under "SCENE 1" give
    // "SCENE 1{a|b}".
    for (std::size_t i = 0; i < s.cues.size(); ++i) out += (i ? "|" : "") + s.cues[i].text;
    out += "}";
    // Brackets appear only when there are children, so a leaf scene reads "SCENE 1{Hello.}" and an
    // act left empty reads "ACT I{}".
    if (!s.sections.empty()) {
        out += "[";
        for (std::size_t i = 0; i < s.sections.size(); ++i) out += (i ? ", " : "") + outline(s.sections[i]);
        out += "]";
    }
    return out;
}

// Gives one string per top-level section, so a failing comparison shows which top-level section
// differs.
std::vector<std::string> outline(const std::vector<Section>& sections) {
    std::vector<std::string> out;
    for (const auto& s : sections) out.push_back(outline(s));
    return out;
}

// Walks the tree in pre-order: the section's id, then its cues' ids, then each child's ids
// recursively.
void collect_ids(const Section& s, std::vector<std::string>& ids) {
    ids.push_back(s.id);
    for (const auto& c : s.cues) ids.push_back(c.id);
    for (const auto& child : s.sections) collect_ids(child, ids);
}

// Uses a default TextParseConfig unless a case passes its own, and keeps only the id-free outline.
std::vector<std::string> parse(std::string_view text, const TextParseConfig& config = {}) {
    return outline(kivo::parse_script_text(text, config));
}

TEST(ParseScript, WorkedExampleGivesTheWholeTree) {
    const auto sections = kivo::parse_script_text(
        "CAST\nA play in two acts\nACT I\nNURSE: Good morning.\nSCENE 1\nGUARD: Who goes there?\n"
        "\nGUARD: Stand.\nACT II\nNURSE: Farewell.\n",
        {});
    EXPECT_EQ(outline(sections),
              (std::vector<std::string>{"ACT I{}[Scene 1{Good morning.}, SCENE 1{Who goes there?|Stand.}]",
                                        "ACT II{}[Scene 2{Farewell.}]"}));

    std::vector<std::string> ids;
    for (const auto& s : sections) collect_ids(s, ids);
    // Accepts only a lower-case version-4 UUID: the third group starts with 4 and the fourth with
    // 8, 9, a or b.
    const std::regex uuid("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    for (const auto& id : ids) EXPECT_TRUE(std::regex_match(id, uuid)) << id;
    // Traced from the outline: ACT I, its Scene 1 and one cue, SCENE 1 and two cues make 6, and
    // ACT II, Scene 2 and one cue make 3, so 9 ids in all.
    EXPECT_EQ(ids.size(), 9U);
    // A set of the ids as large as the list means no id repeats.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
}

// The name becomes the test's suffix through the lambda at the end of the instantiation, so it
// must be a valid test name.
struct ScriptCase {
    std::string name;
    std::string text;
    // The expected outline of each top-level section, in order.
    std::vector<std::string> outline;
};

class ParseScriptCases : public testing::TestWithParam<ScriptCase> {};

TEST_P(ParseScriptCases, BuildsTheSections) { EXPECT_EQ(parse(GetParam().text), GetParam().outline); }

// These cases show what the default config yields. A bare number, a bare upper-case name and "* *
// *" are skipped, and a change of speaker starts no new cue. A blank line or a heading ends one,
// while a stage direction neither adds text nor ends a cue. A byte that is not UTF-8 becomes
// U+FFFD and stops a line from counting as a heading.
INSTANTIATE_TEST_SUITE_P(
    Parse, ParseScriptCases,
    testing::Values(
        ScriptCase{"empty_text", "", {}}, ScriptCase{"blank_and_ignored_only", "\n  \n12\nMARTHA\n* * *\n", {}},
        ScriptCase{"no_structure_is_one_scene",
                   "NURSE: Good morning.\n\nGUARD: Who goes there?\n",
                   {"Scene 1{Good morning. Who goes there?}"}},
        ScriptCase{"dialogue_before_first_heading_dropped",
                   "A Comedy\nby Someone\nSCENE 1\nNURSE: Hello.\n",
                   {"SCENE 1{Hello.}"}},
        ScriptCase{"dialogue_before_first_scene_is_implicit_scene",
                   "ACT I\nNURSE: Early.\nSCENE 1\nNURSE: Later.\n",
                   {"ACT I{}[Scene 1{Early.}, SCENE 1{Later.}]"}},
        ScriptCase{"act_without_scene_gets_one_implicit_scene", "ACT I\nNURSE: Hello.\n", {"ACT I{}[Scene 1{Hello.}]"}},
        ScriptCase{"act_after_act_leaves_it_empty",
                   "ACT I\nACT II\nNURSE: Hello.\n",
                   {"ACT I{}", "ACT II{}[Scene 1{Hello.}]"}},
        ScriptCase{"implicit_scene_numbers_run_over_the_text",
                   "ACT I\nA: One.\nACT II\nB: Two.\n",
                   {"ACT I{}[Scene 1{One.}]", "ACT II{}[Scene 2{Two.}]"}},
        ScriptCase{"division_closes_the_act_and_scenes_after_it_are_top_level",
                   "ACT I\nSCENE 1\nA: One.\nINTERMISSION\nA: Break.\nSCENE 2\nA: Two.\nACT II\nSCENE 1\nA: Three.\n",
                   {"ACT I{}[SCENE 1{One.}]", "INTERMISSION{Break.}", "SCENE 2{Two.}", "ACT II{}[SCENE 1{Three.}]"}},
        ScriptCase{"scene_before_any_act_is_top_level",
                   "SCENE 1\nA: One.\nACT I\nSCENE 2\nA: Two.\n",
                   {"SCENE 1{One.}", "ACT I{}[SCENE 2{Two.}]"}},
        ScriptCase{"speaker_change_is_no_boundary",
                   "SCENE 1\nA: Yes.\nB: No.\n12\nMARTHA\nA: Perhaps.\n",
                   {"SCENE 1{Yes. No. Perhaps.}"}},
        ScriptCase{"blank_line_flushes_inside_a_scene",
                   "SCENE 1\nA: I think that this is the right moment.\n\nB: Go.\n",
                   {"SCENE 1{I think that this is the right moment.|Go.}"}},
        ScriptCase{"same_heading_twice_makes_two_sections",
                   "SCENE 1\nA: x.\nSCENE 1\nA: y.\n",
                   {"SCENE 1{x.}", "SCENE 1{y.}"}},
        ScriptCase{"sections_without_cues_remain",
                   "ACT I\nSCENE 1\nSCENE 2\nEPILOGUE\n",
                   {"ACT I{}[SCENE 1{}, SCENE 2{}]", "EPILOGUE{}"}},
        ScriptCase{"heading_titles_are_trimmed_text", "  Act 2.  \r\nA: x.\n", {"Act 2.{}[Scene 1{x.}]"}},
        // A stage direction starts the body as a heading does: without it, this script's
        // only structure would drop every line of dialogue.
        ScriptCase{"stage_directions_only_keep_the_dialogue_after_the_first",
                   "The Visit\nA play\n(A room. Night.)\nMARTHA: You came.\n(She sits.)\nGEORGE: I did.\n",
                   {"Scene 1{You came. I did.}"}},
        ScriptCase{"stage_direction_neither_collects_nor_flushes",
                   "SCENE 1\nA: Wait.\n[Thunder]\nA: Go.\n",
                   {"SCENE 1{Wait. Go.}"}},
        // Dialogue that a stage direction let in before the first heading is a scene of its
        // own: it never runs on into the act or division that the heading opens.
        ScriptCase{"dialogue_after_a_stage_direction_before_the_first_act_is_a_scene_of_its_own",
                   "(Darkness.)\nVOICE: Long ago.\nACT I\nA: Now.\n",
                   {"Scene 1{Long ago.}", "ACT I{}[Scene 2{Now.}]"}},
        ScriptCase{"dialogue_after_a_stage_direction_before_an_act_and_its_scene",
                   "(Darkness.)\nVOICE: Long ago.\nACT I\nSCENE 1\nA: Now.\n",
                   {"Scene 1{Long ago.}", "ACT I{}[SCENE 1{Now.}]"}},
        ScriptCase{"dialogue_after_a_stage_direction_before_a_division",
                   "(Darkness.)\nVOICE: Long ago.\nPROLOGUE\nA: Now.\n",
                   {"Scene 1{Long ago.}", "PROLOGUE{Now.}"}},
        ScriptCase{"dialogue_after_a_stage_direction_before_a_scene",
                   "(Darkness.)\nVOICE: Long ago.\nSCENE 1\nA: Now.\n",
                   {"Scene 1{Long ago.}", "SCENE 1{Now.}"}},
        // Broken bytes are read as U+FFFD, line by line, before the lines are classified.
        ScriptCase{"broken_bytes_in_dialogue_are_replaced",
                   "SCENE 1\nNURSE: caf\xE9 au lait.\nGUARD: \xFF\xFEHalt!\n",
                   {"SCENE 1{caf\uFFFD au lait. \uFFFD\uFFFDHalt!}"}},
        ScriptCase{"broken_byte_before_a_carriage_return",
                   "ACT I\r\nA: Now\xC3\r\n\r\nB: Then.\xE2\x80\r\n",
                   {"ACT I{}[Scene 1{Now\uFFFD Then. \uFFFD}]"}},
        ScriptCase{"broken_byte_makes_no_heading",
                   "SCENE 1\nA: x.\nSCENE \xFF\nACT \xC3\x28\n",
                   {"SCENE 1{x. SCENE \uFFFD ACT \uFFFD(}"}},
        ScriptCase{"broken_byte_in_a_heading_title", "ACT I\xA0\nA: x.\n", {"Scene 1{ACT I\uFFFD x.}"}},
        ScriptCase{"numbers_in_headings_are_never_read",
                   "SCENE 7\nA: One.\nACT IV\nB: Two.\nACT V\nB: Three.\n",
                   {"SCENE 7{One.}", "ACT IV{}[Scene 1{Two.}]", "ACT V{}[Scene 2{Three.}]"}}),
    [](const auto& info) { return info.param.name; });

// With no open scene, finish_scene leaves the pending text, the act and the top level as they
// were.
TEST(FinishScene, WithoutAnOpenSceneLeavesThePendingTextAlone) {
    std::optional<Section> scene;
    std::optional<Section> act = kivo::new_section("ACT I");
    std::vector<Section> top;
    std::string pending = "Kept.";
    kivo::finish_scene(scene, pending, act, top, {});
    EXPECT_EQ(pending, "Kept.");
    EXPECT_TRUE(act->sections.empty());
    EXPECT_TRUE(top.empty());
}

// With an open scene, the pending text becomes its cue and the scene moves into the open act; the
// scene is reset and the pending text cleared.
TEST(FinishScene, FlushesTheSceneIntoTheOpenActOrTheTopLevel) {
    std::optional<Section> scene = kivo::new_section("SCENE 1");
    std::optional<Section> act = kivo::new_section("ACT I");
    std::vector<Section> top;
    std::string pending = "Hello.";
    kivo::finish_scene(scene, pending, act, top, {});
    EXPECT_FALSE(scene.has_value());
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(outline(*act), "ACT I{}[SCENE 1{Hello.}]");

    // An empty act optional sends the finished scene to the top-level list instead.
    std::optional<Section> no_act;
    scene = kivo::new_section("SCENE 2");
    pending = "Bye.";
    kivo::finish_scene(scene, pending, no_act, top, {});
    EXPECT_EQ(outline(top), (std::vector<std::string>{"SCENE 2{Bye.}"}));
}

// One finish_act case, starting from an open "ACT I" that may already hold a scene.
struct FinishActCase {
    std::string name;
    bool act_has_scene;
    std::string pending;
    std::vector<std::string> top;
    // The counter starts at 4, so an implicit scene built from the pending text is named "Scene 4"
    // and the counter is expected to be 5 afterwards.
    std::uint64_t counter_after;
};

class FinishActCases : public testing::TestWithParam<FinishActCase> {};

TEST_P(FinishActCases, ClosesTheActAndEmptiesThePendingText) {
    const auto& c = GetParam();
    std::optional<Section> act = kivo::new_section("ACT I");
    if (c.act_has_scene) act->sections.push_back(kivo::new_section("SCENE 1"));
    std::vector<Section> top;
    std::string pending = c.pending;
    // Starting above 1 shows that the implicit scene's number comes from this counter and not from
    // the act.
    std::uint64_t counter = 4;
    kivo::finish_act(act, pending, top, {}, counter);
    EXPECT_FALSE(act.has_value());
    EXPECT_TRUE(pending.empty());
    EXPECT_EQ(outline(top), c.top);
    EXPECT_EQ(counter, c.counter_after);
}

// The blank case mixes ASCII spaces with U+3000, showing that that space counts as blank too: no
// scene is made and the counter stays at 4. An act that already has a scene loses its pending
// text.
INSTANTIATE_TEST_SUITE_P(
    Parse, FinishActCases,
    testing::Values(FinishActCase{"empty_act_gets_an_implicit_scene", false, "Hello.", {"ACT I{}[Scene 4{Hello.}]"}, 5},
                    FinishActCase{"blank_pending_makes_no_scene", false, " \u3000 ", {"ACT I{}"}, 4},
                    FinishActCase{"act_with_a_scene_drops_the_pending_text", true, "Lost.", {"ACT I{}[SCENE 1{}]"}, 4}),
    [](const auto& info) { return info.param.name; });

// With no open act, finish_act changes neither the pending text, nor the top level, nor the
// counter.
TEST(FinishAct, WithoutAnOpenActDoesNothing) {
    std::optional<Section> act;
    std::vector<Section> top;
    std::string pending = "Kept.";
    std::uint64_t counter = 1;
    kivo::finish_act(act, pending, top, {}, counter);
    EXPECT_EQ(pending, "Kept.");
    EXPECT_TRUE(top.empty());
    EXPECT_EQ(counter, 1U);
}

// With the default config the cue "Yes. No." stays whole, as in the speaker_change case;
// min_cue_length 0 cuts it into two cues, so the config passed to parse_script_text reaches the
// cutter.
TEST(ParseScript, ConfigurationReachesTheCueCutter) {
    TextParseConfig config;
    config.min_cue_length = 0;
    EXPECT_EQ(parse("SCENE 1\nA: Yes. No.\n", config), (std::vector<std::string>{"SCENE 1{Yes.|No.}"}));
}

}  // namespace
