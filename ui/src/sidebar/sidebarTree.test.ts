import { describe, expect, it } from "vitest";
import type { Section } from "@/store/show";
import { sidebarTree, type OutlineItem } from "@/sidebar/sidebarTree";

const s = (id: string, sections: Section[] = [], cues = 0): Section => ({
  id,
  title: id.toUpperCase(),
  sections,
  cues: Array.from({ length: cues }, (_, i) => ({ id: `${id}-${i}`, text: "cue" })),
});
const leaf = (id: string): OutlineItem => ({ id, title: id.toUpperCase(), children: null });
const parent = (id: string, children: OutlineItem[]): OutlineItem => ({ id, title: id.toUpperCase(), children });

describe("sidebarTree", () => {
  it.each([
    { name: "A and B(C)", sections: [s("root", [s("a"), s("b", [s("c")])])], outline: [parent("root", [leaf("a"), parent("b", [leaf("c")])])] },
    { name: "a first child with children", sections: [s("p", [s("q", [s("r")]), s("t")])], outline: [parent("p", [parent("q", [leaf("r")]), leaf("t")])] },
    { name: "a section with cues and no children", sections: [s("x", [], 3)], outline: [leaf("x")] },
    { name: "a section with both", sections: [s("y", [s("z")], 2)], outline: [parent("y", [leaf("z")])] },
    { name: "no sections", sections: [], outline: [] },
  ])("$name", ({ sections, outline }) => {
    expect(sidebarTree(sections)).toEqual(outline);
  });
});
