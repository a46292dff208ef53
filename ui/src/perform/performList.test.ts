import { describe, expect, it } from "vitest";
import { activeCueText, cuePositions, flattenSections } from "@/perform/performList";
import type { Cue, Section } from "@/store/show";

const cue = (id: string, text = id): Cue => ({ id, text });
const section = (title: string, cues: Cue[] = [], sections: Section[] = []): Section => ({
  id: `s-${title}`,
  title,
  cues,
  sections,
});

// Act 1 holds no cues, only Scene 1 (a, b); Epilogue holds c.
const a = cue("a");
const b = cue("b");
const c = cue("c");
const play = [section("Act 1", [], [section("Scene 1", [a, b])]), section("Epilogue", [c])];

describe("flattenSections", () => {
  it("puts each section's cues under a divider naming its path; a section without cues gives none", () => {
    const items = flattenSections(play);
    expect(items).toEqual([
      { type: "divider", sectionPath: "Act 1 - Scene 1" },
      { type: "cue", cue: a, sectionPath: "Act 1 - Scene 1" },
      { type: "cue", cue: b, sectionPath: "Act 1 - Scene 1" },
      { type: "divider", sectionPath: "Epilogue" },
      { type: "cue", cue: c, sectionPath: "Epilogue" },
    ]);
    expect(cuePositions(items)).toEqual([1, 2, 4]);
  });

  it("holds the show's own cue records, not copies", () => {
    const items = flattenSections(play);
    expect(items[1].type === "cue" && items[1].cue).toBe(a);
  });

  it("lists a section's own cues before its children's rows", () => {
    const items = flattenSections([section("Act", [cue("x")], [section("Scene", [cue("y")])])]);
    expect(items.map((item) => (item.type === "divider" ? `| ${item.sectionPath}` : item.cue.text))).toEqual([
      "| Act",
      "x",
      "| Act - Scene",
      "y",
    ]);
  });

  it("keeps empty titles in the path", () => {
    const items = flattenSections([section("", [], [section("", [], [section("Deep", [cue("z")])])])]);
    expect(items[0]).toEqual({ type: "divider", sectionPath: " -  - Deep" });
  });

  it("gives an empty list and no positions for a show without cues", () => {
    const items = flattenSections([section("Act 1", [], [section("Scene 1")])]);
    expect(items).toEqual([]);
    expect(cuePositions(items)).toEqual([]);
  });
});

describe("activeCueText", () => {
  const items = flattenSections(play);
  it.each([
    ["nothing active", -1, null],
    ["a divider", 0, null],
    ["the first cue", 1, "a"],
    ["the last cue", 4, "c"],
    ["past the end", 5, null],
  ])("at %s (%i) is %j", (_name, position, expected) => {
    expect(activeCueText(items, position)).toBe(expected);
  });

  it("is the cue's text even when it is empty", () => {
    expect(activeCueText(flattenSections([section("S", [cue("e", "")])]), 1)).toBe("");
  });
});
