import { describe, expect, it } from "vitest";
import { fakeShell } from "@/test/fakePlatform";
import type { Section, Show } from "@/store/show";
import { useShowStore } from "@/store/showStore";

const store = useShowStore;
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

function section(id: string, cues: string[] = [], sections: Section[] = []): Section {
  return { id, title: `Title ${id}`, sections, cues: cues.map((cueId) => ({ id: cueId, text: `Text ${cueId}` })) };
}

function showOf(...sections: Section[]): Show {
  return { title: "Play", description: "About", sections };
}

/** Puts a show in place as if opened, so the store starts clean. */
function opened(show: Show): void {
  store.getState().loadShowFile({ format: "kivo", version: 0, show }, "/shows/play.kivo");
}

const cueIds = (s: Section) => s.cues.map((cue) => cue.id);

describe("initial store", () => {
  it("holds an empty show in edit mode with nothing highlighted and no import", () => {
    const state = store.getState();
    expect(state.show).toEqual({ title: "", description: "", sections: [] });
    expect(state).toMatchObject({
      isDirty: false,
      filePath: null,
      initialized: false,
      mode: "edit",
      highlightIndex: -1,
      activeIndex: -1,
      status: "idle",
      isImporting: false,
      phase: null,
      current: 0,
      total: 0,
      error: null,
    });
  });
});

describe("newShow", () => {
  it("replaces a clean show with the template without asking further", async () => {
    opened(showOf(section("a", ["c1"])));
    await store.getState().newShow();

    expect(fakeShell.callsOf("confirm_discard_changes")).toEqual([{ isDirty: false }]);
    const { show, filePath, isDirty } = store.getState();
    expect(filePath).toBeNull();
    expect(isDirty).toBe(false);
    expect(show.title).toBe("New Show");
    expect(show.description).toBe("");
    expect(show.sections).toHaveLength(1);
    const [scene] = show.sections;
    expect(scene.title).toBe("Scene 1");
    expect(scene.sections).toEqual([]);
    expect(scene.cues.map((cue) => cue.text)).toEqual(["Type your first cue here"]);
    expect(scene.id).toMatch(UUID_V4);
    expect(scene.cues[0].id).toMatch(UUID_V4);
    expect(scene.id).not.toBe(scene.cues[0].id);
  });

  it("keeps the show when the operator declines", async () => {
    opened(showOf(section("a")));
    store.getState().renameShow("Changed");
    fakeShell.answer("confirm_discard_changes", () => false);
    await store.getState().newShow();

    expect(fakeShell.callsOf("confirm_discard_changes")).toEqual([{ isDirty: true }]);
    expect(store.getState().show.title).toBe("Changed");
    expect(store.getState().filePath).toBe("/shows/play.kivo");
  });

  it("rejects with the command's message and changes nothing", async () => {
    opened(showOf(section("a")));
    fakeShell.answer("confirm_discard_changes", () => {
      throw "Dialog failed";
    });
    await expect(store.getState().newShow()).rejects.toBe("Dialog failed");
    expect(store.getState().show.sections.map((s) => s.id)).toEqual(["a"]);
  });

  it("reads the dirty flag before the question and puts the template in place after it, over edits made meanwhile", async () => {
    opened(showOf(section("a")));
    let answer!: (consent: boolean) => void;
    fakeShell.answer("confirm_discard_changes", () => new Promise<boolean>((resolve) => (answer = resolve)));
    const replacing = store.getState().newShow();
    store.getState().renameShow("Typed during the question");
    answer(true);
    await replacing;

    expect(fakeShell.callsOf("confirm_discard_changes")).toEqual([{ isDirty: false }]);
    expect(store.getState()).toMatchObject({ filePath: null, isDirty: false });
    expect(store.getState().show.title).toBe("New Show");
  });

  it("leaves mode, perform positions, import state and initialized alone", async () => {
    store.setState({ mode: "perform", highlightIndex: 3, activeIndex: 2, initialized: true, status: "error", error: "x" });
    await store.getState().newShow();
    expect(store.getState()).toMatchObject({
      mode: "perform",
      highlightIndex: 3,
      activeIndex: 2,
      initialized: true,
      status: "error",
      error: "x",
    });
  });
});

describe("addCue", () => {
  it.each([
    { index: -3, expected: ["NEW", "c1", "c2"] },
    { index: 0, expected: ["NEW", "c1", "c2"] },
    { index: 1, expected: ["c1", "NEW", "c2"] },
    { index: 2, expected: ["c1", "c2", "NEW"] },
    { index: 99, expected: ["c1", "c2", "NEW"] },
  ])("at index $index inserts at the clamped position", ({ index, expected }) => {
    opened(showOf(section("a", ["c1", "c2"])));
    const id = store.getState().addCue("a", index);

    const cues = store.getState().show.sections[0].cues;
    expect(cues.map((cue) => (cue.id === id ? "NEW" : cue.id))).toEqual(expected);
    expect(cues.find((cue) => cue.id === id)?.text).toBe("");
    expect(id).toMatch(UUID_V4);
    expect(store.getState().isDirty).toBe(true);
  });

  it("accepts cues in a section that has child sections", () => {
    opened(showOf(section("a", [], [section("b")])));
    const id = store.getState().addCue("a", 0);
    expect(cueIds(store.getState().show.sections[0])).toEqual([id]);
  });

  it("returns null and stays clean for an unknown section", () => {
    opened(showOf(section("a", ["c1"])));
    const before = store.getState().show;
    expect(store.getState().addCue("nope", 0)).toBeNull();
    expect(store.getState().show).toBe(before);
    expect(store.getState().isDirty).toBe(false);
  });
});

describe("addChildScene", () => {
  it.each([
    { name: "a section with cues", show: showOf(section("p", ["c1"])) },
    { name: "an unknown id", show: showOf(section("q")) },
  ])("on $name returns null and leaves a clean show clean", ({ show }) => {
    opened(show);
    expect(store.getState().addChildScene("p")).toBeNull();
    expect(store.getState().show).toBe(show);
    expect(store.getState().isDirty).toBe(false);
  });

  it.each([
    { name: "an empty section", parent: section("p") },
    { name: "a section with child sections", parent: section("p", [], [section("x"), section("y")]) },
  ])("on $name appends New Scene as the last child", ({ parent }) => {
    opened(showOf(parent));
    const id = store.getState().addChildScene("p");
    const children = store.getState().show.sections[0].sections;
    expect(children.at(-1)).toEqual({ id, title: "New Scene", sections: [], cues: [] });
    expect(children.slice(0, -1)).toEqual(parent.sections);
    expect(store.getState().isDirty).toBe(true);
  });

  it("finds a nested parent", () => {
    opened(showOf(section("a", [], [section("b", [], [section("p")])])));
    const id = store.getState().addChildScene("p");
    expect(store.getState().show.sections[0].sections[0].sections[0].sections.map((s) => s.id)).toEqual([id]);
  });
});

describe("insertions where several sections bear the id", () => {
  // Top-level "p" holds an inner "p" too; "b" holds a second "p" further down.
  const repeated = () =>
    showOf(section("p", [], [section("p")]), section("b", [], [section("p", ["c1", "c2"])]));

  it("addChildScene gives the same new record to each matching section, not to one inside a match", () => {
    opened(repeated());
    const id = store.getState().addChildScene("p");
    const [outer, b] = store.getState().show.sections;
    const added = { id, title: "New Scene", sections: [], cues: [] };
    expect(outer.sections.map((s) => s.id)).toEqual(["p", id]);
    expect(outer.sections[0].sections).toEqual([]);
    expect(b.sections[0].sections).toEqual([added]);
    expect(b.sections[0].sections[0]).toBe(outer.sections[1]);
  });

  it("addChildScene decides by the first section found: one with cues stops it", () => {
    opened(showOf(section("b", [], [section("p", ["c1"])]), section("p")));
    expect(store.getState().addChildScene("p")).toBeNull();
    expect(store.getState().show.sections[1].sections).toEqual([]);
    expect(store.getState().isDirty).toBe(false);
  });

  it("addCue clamps the index in each matching section by that section's own cue count", () => {
    opened(repeated());
    const id = store.getState().addCue("p", 1);
    const [outer, b] = store.getState().show.sections;
    expect(cueIds(outer)).toEqual([id]);
    expect(cueIds(outer.sections[0])).toEqual([]);
    expect(cueIds(b.sections[0])).toEqual(["c1", id, "c2"]);
    expect(b.sections[0].cues[1]).toBe(outer.cues[0]);
  });
});

describe("edits by id", () => {
  it("renameSection with an unknown id leaves the sections equal and sets dirty", () => {
    const show = showOf(section("a", ["c1"], [section("b")]));
    opened(show);
    store.getState().renameSection("nope", "X");
    expect(store.getState().show).toEqual(show);
    expect(store.getState().isDirty).toBe(true);
  });

  it("renameSection renames every section with the id, inside one that matched too", () => {
    opened(showOf(section("x", [], [section("x")]), section("a", [], [section("x")])));
    store.getState().renameSection("x", "Same");
    const [outer, a] = store.getState().show.sections;
    expect([outer.title, outer.sections[0].title, a.title, a.sections[0].title]).toEqual(["Same", "Same", "Title a", "Same"]);
  });

  it("renameSection renames at any depth", () => {
    opened(showOf(section("a", [], [section("b")])));
    store.getState().renameSection("b", "Act Two");
    expect(store.getState().show.sections[0].sections[0].title).toBe("Act Two");
  });

  it("updateCue with the current text still sets dirty", () => {
    opened(showOf(section("a", ["c1"])));
    store.getState().updateCue("c1", "Text c1");
    expect(store.getState().show.sections[0].cues[0].text).toBe("Text c1");
    expect(store.getState().isDirty).toBe(true);
  });

  it("removeSection on a parent removes its whole subtree", () => {
    opened(showOf(section("a", ["c1"], [section("b", ["c2"], [section("c")])]), section("d")));
    store.getState().removeSection("a");
    expect(store.getState().show.sections.map((s) => s.id)).toEqual(["d"]);
  });

  it("removeSection removes every section with the id, also nested ones", () => {
    opened(showOf(section("x"), section("a", [], [section("x"), section("b")])));
    store.getState().removeSection("x");
    const [a] = store.getState().show.sections;
    expect(a.id).toBe("a");
    expect(a.sections.map((s) => s.id)).toEqual(["b"]);
  });

  it("a cue id that stands in two sections is updated in both, then removed from both", () => {
    opened(showOf(section("a", ["dup", "c1"]), section("b", [], [section("c", ["dup"])])));
    store.getState().updateCue("dup", "Both");
    const texts = () => {
      const [a, b] = store.getState().show.sections;
      return [a.cues.map((c) => c.text), b.sections[0].cues.map((c) => c.text)];
    };
    expect(texts()).toEqual([["Both", "Text c1"], ["Both"]]);
    store.getState().removeCue("dup");
    expect(texts()).toEqual([["Text c1"], []]);
  });

  it("renameShow and updateDescription set the fields and dirty", () => {
    store.getState().renameShow("Hamlet");
    store.getState().updateDescription("Tragedy");
    expect(store.getState().show).toMatchObject({ title: "Hamlet", description: "Tragedy" });
    expect(store.getState().isDirty).toBe(true);
  });

  it("addScene appends a New Scene and returns its id", () => {
    opened(showOf(section("a")));
    const id = store.getState().addScene();
    expect(store.getState().show.sections.map((s) => [s.id, s.title])).toEqual([
      ["a", "Title a"],
      [id, "New Scene"],
    ]);
  });
});

describe("the show is never changed in place", () => {
  it.each([
    { name: "renameShow", act: () => store.getState().renameShow("X") },
    { name: "updateDescription", act: () => store.getState().updateDescription("X") },
    { name: "renameSection", act: () => store.getState().renameSection("b", "X") },
    { name: "removeSection", act: () => store.getState().removeSection("b") },
    { name: "addScene", act: () => store.getState().addScene() },
    { name: "addChildScene", act: () => store.getState().addChildScene("b") },
    { name: "addCue", act: () => store.getState().addCue("a", 1) },
    { name: "updateCue", act: () => store.getState().updateCue("c1", "X") },
    { name: "removeCue", act: () => store.getState().removeCue("c1") },
  ])("$name leaves a value taken earlier as it was", ({ act }) => {
    opened(showOf(section("a", ["c1", "c2"], [section("b")])));
    const taken = store.getState().show;
    const copy = structuredClone(taken);
    act();
    expect(store.getState().show).not.toBe(taken);
    expect(taken).toEqual(copy);
  });

  it("an edit by id shares the cue records it leaves alone", () => {
    opened(showOf(section("a", ["c1"]), section("b", ["c2", "c3"])));
    const before = store.getState().show;
    store.getState().updateCue("c2", "X");
    const after = store.getState().show;
    expect(after.sections[0].cues[0]).toBe(before.sections[0].cues[0]);
    expect(after.sections[1].cues[1]).toBe(before.sections[1].cues[1]);
  });

  it.each([
    { name: "updateCue", act: () => store.getState().updateCue("c3", "X") },
    { name: "removeCue", act: () => store.getState().removeCue("c3") },
    { name: "renameSection", act: () => store.getState().renameSection("inner", "X") },
    { name: "addCue", act: () => store.getState().addCue("inner", 0) },
    { name: "removeSection", act: () => store.getState().removeSection("inner") },
  ])("$name builds new records only on the path to what it changes", ({ act }) => {
    opened(showOf(section("a", ["c1"]), section("b", [], [section("left", ["c2"]), section("inner", ["c3"])])));
    const before = store.getState().show;
    act();
    const after = store.getState().show;
    expect(after.sections[0]).toBe(before.sections[0]);
    expect(after.sections[1]).not.toBe(before.sections[1]);
    expect(after.sections[1].sections[0]).toBe(before.sections[1].sections[0]);
  });
});

describe("replacing and saving", () => {
  it("setAsActiveShow clears the path and dirty flag", () => {
    opened(showOf(section("a")));
    store.getState().renameShow("X");
    const imported = showOf(section("i"));
    store.getState().setAsActiveShow(imported);
    expect(store.getState()).toMatchObject({ show: imported, filePath: null, isDirty: false });
  });

  it("loadShowFile takes the envelope's show and the path", () => {
    const show = showOf(section("l"));
    store.getState().loadShowFile({ format: "kivo", version: 0, show }, "/a/b.kivo");
    expect(store.getState()).toMatchObject({ show, filePath: "/a/b.kivo", isDirty: false });
  });

  it("markSaved sets the path and clears dirty", () => {
    store.getState().renameShow("X");
    store.getState().markSaved("/new.kivo");
    expect(store.getState()).toMatchObject({ filePath: "/new.kivo", isDirty: false });
  });
});

describe("edits while a save is pending", () => {
  it.each([
    { name: "no edit since the save started", editInBetween: false, dirtyAfter: false },
    { name: "an edit since the save started", editInBetween: true, dirtyAfter: true },
  ])("$name", ({ editInBetween, dirtyAfter }) => {
    opened(showOf(section("a", ["c1"])));
    store.getState().updateCue("c1", "First");
    const { revision } = store.getState();
    if (editInBetween) store.getState().updateCue("c1", "Second");
    store.getState().markSaved("/shows/play.kivo", revision);
    expect(store.getState().isDirty).toBe(dirtyAfter);
    expect(store.getState().filePath).toBe("/shows/play.kivo");
  });

  it("a save answer for a show that was replaced meanwhile leaves the new show alone", () => {
    store.getState().renameShow("Old");
    const { revision } = store.getState();
    const next = showOf(section("n"));
    store.getState().loadShowFile({ format: "kivo", version: 0, show: next }, "/next.kivo");
    store.getState().renameShow("Next, edited");
    store.getState().markSaved("/old.kivo", revision);
    expect(store.getState()).toMatchObject({ filePath: "/next.kivo", isDirty: true });
  });
});

describe("perform positions", () => {
  const positions = [1, 2, 4];

  it.each([
    { action: "next", from: -1, positions, expected: 1 },
    { action: "next", from: 1, positions, expected: 2 },
    { action: "next", from: 2, positions, expected: 4 },
    { action: "next", from: 4, positions, expected: 4 },
    { action: "next", from: -1, positions: [], expected: -1 },
    { action: "previous", from: 4, positions, expected: 2 },
    { action: "previous", from: 2, positions, expected: 1 },
    { action: "previous", from: 1, positions, expected: -1 },
    { action: "previous", from: -1, positions, expected: -1 },
    { action: "previous", from: 3, positions, expected: 2 },
  ])("$action from $from over $positions gives $expected", ({ action, from, positions: cues, expected }) => {
    store.getState().setHighlight(from);
    if (action === "next") store.getState().nextHighlight(cues);
    else store.getState().previousHighlight(cues);
    expect(store.getState().highlightIndex).toBe(expected);
  });

  it.each([
    { highlight: -1, active: -1 },
    { highlight: 4, active: 4 },
  ])("fireCue with highlight $highlight makes $active active", ({ highlight, active }) => {
    store.getState().setHighlight(highlight);
    store.getState().fireCue();
    expect(store.getState().activeIndex).toBe(active);
  });

  it("resetCues clears both positions", () => {
    store.getState().setHighlight(2);
    store.getState().fireCue();
    store.getState().resetCues();
    expect(store.getState()).toMatchObject({ highlightIndex: -1, activeIndex: -1 });
  });

  it("setMode switches the mode", () => {
    store.getState().setMode("perform");
    expect(store.getState().mode).toBe("perform");
  });
});

describe("import slice", () => {
  const fields = () => {
    const { status, isImporting, phase, current, total, error } = store.getState();
    return { status, isImporting, phase, current, total, error };
  };
  type Step = (s: ReturnType<typeof store.getState>) => void;
  const start: Step = (s) => s.startImport();
  const progress: Step = (s) => s.setImportProgress("ocr", 3, 8);
  const fail: (message: string) => Step = (message) => (s) => s.setImportError(message);
  const dismiss: Step = (s) => s.dismissImport();
  const dismissError: Step = (s) => s.dismissImportError();

  it.each([
    {
      name: "startImport",
      steps: [start],
      expected: { status: "importing", isImporting: true, phase: null, current: 0, total: 0, error: null },
    },
    {
      name: "progress while idle",
      steps: [progress],
      expected: { status: "importing", isImporting: true, phase: "ocr", current: 3, total: 8, error: null },
    },
    {
      name: "error keeps phase and counts",
      steps: [start, progress, fail("Bad PDF")],
      expected: { status: "error", isImporting: false, phase: "ocr", current: 3, total: 8, error: "Bad PDF" },
    },
    {
      name: "error then dismissImport",
      steps: [start, progress, fail("Bad PDF"), dismiss],
      expected: { status: "error", isImporting: false, phase: null, current: 0, total: 0, error: "Bad PDF" },
    },
    {
      name: "start then dismissImport",
      steps: [start, progress, dismiss],
      expected: { status: "idle", isImporting: false, phase: null, current: 0, total: 0, error: null },
    },
    {
      name: "an empty message counts as none for dismissImport",
      steps: [start, fail(""), dismiss],
      expected: { status: "idle", isImporting: false, phase: null, current: 0, total: 0, error: "" },
    },
    {
      name: "dismissImportError",
      steps: [start, progress, fail("Bad PDF"), dismiss, dismissError],
      expected: { status: "idle", isImporting: false, phase: null, current: 0, total: 0, error: null },
    },
    {
      name: "a new import clears the error",
      steps: [start, fail("Bad PDF"), dismiss, start],
      expected: { status: "importing", isImporting: true, phase: null, current: 0, total: 0, error: null },
    },
  ])("$name", ({ steps, expected }) => {
    for (const step of steps) step(store.getState());
    expect(fields()).toEqual(expected);
  });
});
