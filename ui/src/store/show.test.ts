import { describe, expect, it } from "vitest";
import { createCue, createScene, findSection, newId, type Section } from "@/store/show";

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

describe("newId", () => {
  it("makes distinct lower-case version-4 UUIDs", () => {
    const ids = Array.from({ length: 200 }, newId);
    for (const id of ids) expect(id).toMatch(UUID_V4);
    expect(new Set(ids).size).toBe(ids.length);
  });
});

describe("constructors", () => {
  it("createScene makes a New Scene with both lists empty", () => {
    const scene = createScene();
    expect(scene).toEqual({ id: scene.id, title: "New Scene", sections: [], cues: [] });
    expect(scene.id).toMatch(UUID_V4);
  });

  it("createCue makes an empty cue", () => {
    const cue = createCue();
    expect(cue).toEqual({ id: cue.id, text: "" });
  });
});

describe("findSection", () => {
  const tree: Section[] = [
    { id: "a", title: "first a", cues: [], sections: [{ id: "x", title: "x inside a", cues: [], sections: [] }] },
    { id: "x", title: "top-level x", cues: [], sections: [] },
    { id: "b", title: "b", cues: [], sections: [{ id: "a", title: "second a", cues: [], sections: [] }] },
  ];

  it.each([
    { id: "a", title: "first a" },
    { id: "x", title: "x inside a" },
    { id: "b", title: "b" },
    { id: "missing", title: undefined },
  ])("finds $id depth-first, parents before children: $title", ({ id, title }) => {
    expect(findSection(tree, id)?.title).toBe(title);
  });
});
