import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { cue, renderEditor, section, store } from "@/test/editor";
import type { Show } from "@/store/show";
import { fakeShell } from "@/test/fakePlatform";
import { scrollWindowTo } from "@/test/layout";

vi.mock("@/about/data", async () => (await import("@/test/fakeBuildData")).fakeBuildData);

const show = (...sections: Show["sections"]): Show => ({ title: "Hamlet", description: "A play", sections });
const editor = () => within(document.querySelector('[data-slot="show-editor"]') as HTMLElement);
const sectionBlock = (title: string) => within(editor().getByRole("region", { name: title }));
const editing = () => editor().getByRole("textbox");

describe("adding scenes", () => {
  it.each([
    { keys: "Act One{Enter}", title: "Act One" },
    { keys: "Act One{Escape}", title: "New Scene" },
  ])("Add Scene appends New Scene with its title open; $keys leaves $title", async ({ keys, title }) => {
    const { user } = renderEditor(show(section("s1", "Scene 1")));
    await user.click(editor().getByRole("button", { name: "Add Scene" }));
    expect(editing()).toHaveValue("New Scene");
    expect(editing()).toHaveFocus();
    await user.keyboard(keys);
    expect(editor().queryByRole("textbox")).toBeNull();
    expect(store().show.sections.map((s) => s.title)).toEqual(["Scene 1", title]);
    expect(editor().getByRole("heading", { level: 2, name: title })).toBeInTheDocument();
    expect(store().isDirty).toBe(true);
  });

  it("a new scene opens only when first shown: back from perform mode nothing is open", async () => {
    const { user } = renderEditor(show(section("s1", "Scene 1")));
    await user.click(editor().getByRole("button", { name: "Add Scene" }));
    await user.keyboard("{Enter}");
    act(() => store().setMode("perform"));
    act(() => store().setMode("edit"));
    expect(editor().getAllByRole("heading", { level: 2 }).map((h) => h.textContent)).toEqual(["Scene 1", "New Scene"]);
    expect(editor().queryByRole("textbox")).toBeNull();
  });

  it("the add-child button of a section with cues is disabled with its reason, until its last cue goes", async () => {
    const { user } = renderEditor(show(section("s1", "Scene 1", [cue("c1", "  ")])));
    const add = () => sectionBlock("Scene 1").getByRole("button", { name: "Add child scene to Scene 1" });
    expect(add()).toBeDisabled();
    expect(add()).toHaveAttribute("data-variant", "ghost");
    await user.hover(add().parentElement as HTMLElement);
    expect(await screen.findByRole("tooltip")).toHaveTextContent("Scenes with cues cannot have child scenes");

    await user.click(sectionBlock("Scene 1").getByRole("button", { name: "Remove cue" }));
    expect(add()).toBeEnabled();
    expect(add()).toHaveAttribute("data-variant", "default");
    await user.hover(add());
    expect(await screen.findByRole("tooltip")).toHaveTextContent("Add child scene");
    await user.click(add());
    expect(editing()).toHaveValue("New Scene");
    await user.keyboard("Intro{Enter}");
    expect(store().show.sections[0].sections.map((s) => s.title)).toEqual(["Intro"]);
  });

  it("a section holding children and cues shows only its children, and cannot take another child", () => {
    renderEditor(show(section("act", "Act 1", [cue("hidden", "Prologue")], [section("s1", "Scene 1")])));
    const act1 = sectionBlock("Act 1");
    expect(act1.queryByText("Prologue")).toBeNull();
    expect(act1.getByRole("region", { name: "Scene 1" })).toBeInTheDocument();
    expect(act1.getByRole("button", { name: "Add child scene to Act 1" })).toBeDisabled();
  });
});

describe("deleting", () => {
  it("a section without cues or children goes at once", async () => {
    const { user } = renderEditor(show(section("a", "Empty"), section("b", "Kept")));
    await user.click(sectionBlock("Empty").getByRole("button", { name: "Delete Empty" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(store().show.sections.map((s) => s.id)).toEqual(["b"]);
  });

  it.each([
    { name: "with cues", target: section("a", "Scene A", [cue("c", "Hi")]) },
    { name: "with children", target: section("a", "Scene A", [], [section("child", "Inner")]) },
  ])("a section $name asks first; Cancel keeps it, Delete removes it", async ({ target }) => {
    const { user } = renderEditor(show(target, section("b", "Kept")));
    const remove = () => sectionBlock("Scene A").getByRole("button", { name: "Delete Scene A" });
    expect(remove()).toHaveAttribute("data-variant", "destructive");
    await user.hover(remove());
    expect(await screen.findByRole("tooltip")).toHaveTextContent("Delete Scene A");
    await user.click(remove());
    const question = screen.getByRole("alertdialog", { name: "Delete Scene A?" });
    expect(question).toHaveAccessibleDescription("Are you sure you want to delete Scene A? This action cannot be undone.");
    await user.click(within(question).getByRole("button", { name: "Cancel" }));
    expect(store().show.sections).toHaveLength(2);
    expect(store().isDirty).toBe(false);

    await user.click(remove());
    await user.click(screen.getByRole("button", { name: "Delete" }));
    expect(store().show.sections.map((s) => s.id)).toEqual(["b"]);
  });

  it.each([
    { text: "", asks: false },
    { text: "   ", asks: false },
    { text: " Go ", asks: true },
  ])("removing the cue $text asks first: $asks", async ({ text, asks }) => {
    const { user } = renderEditor(show(section("s", "Scene", [cue("c", text), cue("k", "kept")])));
    await user.click(sectionBlock("Scene").getAllByRole("button", { name: "Remove cue" })[0]);
    if (asks) {
      const question = screen.getByRole("alertdialog", { name: "Remove cue?" });
      expect(question).toHaveAccessibleDescription("Are you sure you want to remove this cue? This action cannot be undone.");
      expect(store().show.sections[0].cues).toHaveLength(2);
      await user.click(within(question).getByRole("button", { name: "Remove" }));
    }
    expect(store().show.sections[0].cues.map((c) => c.id)).toEqual(["k"]);
  });

  it.each([
    { close: "Cancel", keys: null },
    { close: "Escape", keys: "{Escape}" },
  ])("after Remove cue? closes by $close, no tooltip stays over the section's delete button", async ({ close, keys }) => {
    const { user } = renderEditor(show(section("s", "Scene", [cue("c", "Hark")]), section("k", "Kept", [cue("k1", "x")])));
    await user.click(sectionBlock("Scene").getByRole("button", { name: "Remove cue" }));
    const question = screen.getByRole("alertdialog", { name: "Remove cue?" });
    if (keys) await user.keyboard(keys);
    else await user.click(within(question).getByRole("button", { name: close }));
    await waitFor(() => expect(screen.queryByRole("alertdialog")).toBeNull());
    // The focus is back on the button, as after any dialog; its tooltip is not.
    expect(sectionBlock("Scene").getByRole("button", { name: "Remove cue" })).toHaveFocus();
    expect(screen.queryByRole("tooltip")).toBeNull();
    await user.click(sectionBlock("Scene").getByRole("button", { name: "Delete Scene" }));
    expect(screen.getByRole("alertdialog", { name: "Delete Scene?" })).toBeInTheDocument();
  });

  it("a tooltip goes when the pointer leaves its trigger", async () => {
    const { user } = renderEditor(show(section("s", "Scene", [cue("c", "Hark")])));
    const remove = sectionBlock("Scene").getByRole("button", { name: "Remove cue" });
    await user.hover(remove);
    await screen.findByRole("tooltip");
    await user.unhover(remove);
    await waitFor(() => expect(screen.queryByRole("tooltip")).toBeNull());
  });

  it("removing the last top-level section brings back the empty-show screen with the title kept", async () => {
    const { user } = renderEditor(show(section("only", "Only")));
    await user.click(sectionBlock("Only").getByRole("button", { name: "Delete Only" }));
    expect(screen.getByRole("heading", { name: "Start a new show" })).toBeInTheDocument();
    expect(store().show).toMatchObject({ title: "Hamlet", description: "A play", sections: [] });
  });
});

describe("a show that replaces another", () => {
  const file = (shown: Show) => ({ format: "kivo", version: 0, show: shown });
  const sidebarEntry = (name: string) =>
    within(document.querySelector('[data-slot="sidebar"]') as HTMLElement).getByRole("button", { name });
  type User = ReturnType<typeof renderEditor>["user"];

  // Each add leaves an id pending; the element leaves the view and comes back in a file that holds it.
  it.each([
    {
      what: "a scene added, deleted, then opened again",
      add: async (user: User) => {
        await user.click(editor().getByRole("button", { name: "Add Scene" }));
        await user.keyboard("Act Two{Enter}");
        const added = store().show.sections[1];
        await user.click(sectionBlock("Act Two").getByRole("button", { name: "Delete Act Two" }));
        return show(section("s1", "Scene 1", [cue("c1", "Hark")]), added);
      },
      bringBack: async (user: User, shown: Show) => {
        fakeShell.answer("load_show", () => ({ path: "/shows/hamlet.kivo", showFile: file(shown) }));
        await user.click(sidebarEntry("Open"));
      },
    },
    {
      what: "a scene added, replaced by New, then imported",
      add: async (user: User) => {
        await user.click(editor().getByRole("button", { name: "Add Scene" }));
        await user.keyboard("Act Two{Enter}");
        const added = store().show.sections[1];
        await user.click(sidebarEntry("New"));
        await waitFor(() => expect(store().show.title).toBe("New Show"));
        return show(section("s1", "Scene 1", [cue("c1", "Hark")]), added);
      },
      bringBack: async (user: User, shown: Show) => {
        fakeShell.answer("import_pdf_show", () => file(shown));
        await user.click(sidebarEntry("Import PDF"));
      },
    },
    {
      what: "a cue inserted, removed, then opened again",
      add: async (user: User) => {
        await user.click(sectionBlock("Scene 1").getByRole("button", { name: "Insert cue at position 1" }));
        await user.keyboard("{Enter}");
        const added = store().show.sections[0].cues[1];
        await user.click(sectionBlock("Scene 1").getAllByRole("button", { name: "Remove cue" })[1]);
        return show(section("s1", "Scene 1", [cue("c1", "Hark"), added]));
      },
      bringBack: async (user: User, shown: Show) => {
        fakeShell.answer("load_show", () => ({ path: "/shows/hamlet.kivo", showFile: file(shown) }));
        await user.click(sidebarEntry("Open"));
      },
    },
  ])("$what opens no field by itself, and a click away leaves the show clean", async ({ add, bringBack }) => {
    const { user } = renderEditor(show(section("s1", "Scene 1", [cue("c1", "Hark")])));
    const shown = await add(user);
    expect(editor().queryByRole("textbox")).toBeNull();
    await bringBack(user, shown);
    await waitFor(() => expect(store().show).toEqual(shown));
    expect(editor().queryByRole("textbox")).toBeNull();
    await user.click(editor().getByRole("heading", { level: 1 }).closest("header") as HTMLElement);
    expect(store().isDirty).toBe(false);
  });
});

describe("cues", () => {
  const cueTexts = () => store().show.sections[0].cues.map((c) => c.text);

  it("insert buttons are numbered from 0 to the cue count; each inserts before its cue or at the end", async () => {
    const { user } = renderEditor(show(section("s", "Scene", [cue("a", "first"), cue("b", "second")])));
    const inserts = sectionBlock("Scene").getAllByRole("button", { name: /^Insert cue at position/ });
    expect(inserts.map((b) => b.getAttribute("aria-label"))).toEqual([
      "Insert cue at position 0",
      "Insert cue at position 1",
      "Insert cue at position 2",
    ]);
    expect(inserts.map((b) => [b.dataset.variant, b.dataset.size])).toEqual(Array(3).fill(["default", "icon-xs"]));
    await user.hover(inserts[1]);
    expect(await screen.findByRole("tooltip")).toHaveTextContent("Add cue");

    await user.click(inserts[0]);
    expect(editing()).toHaveValue("");
    await user.keyboard("zero{Enter}");
    await user.click(sectionBlock("Scene").getByRole("button", { name: "Insert cue at position 3" }));
    await user.keyboard("last{Enter}");
    expect(cueTexts()).toEqual(["zero", "first", "second", "last"]);
  });

  it("the 129th character turns the counter red and is kept and saved", async () => {
    const { user } = renderEditor(show(section("s", "Scene", [cue("c", "x".repeat(127))])));
    await user.click(sectionBlock("Scene").getByText("x".repeat(127)));
    const counter = () => document.querySelector('[data-slot="cue-counter"]') as HTMLElement;
    expect(counter()).toHaveTextContent("127 / 128");
    await user.keyboard("{End}y");
    expect(counter()).toHaveTextContent("128 / 128");
    expect(counter()).not.toHaveClass("text-destructive");
    await user.keyboard("z");
    expect(counter()).toHaveTextContent("129 / 128");
    expect(counter()).toHaveClass("text-destructive");
    await user.keyboard("{Enter}");
    expect(cueTexts()).toEqual([`${"x".repeat(127)}yz`]);
    await user.keyboard("{Control>}s{/Control}");
    await waitFor(() => expect(fakeShell.callsOf("save_show_as")).toHaveLength(1));
    const saved = fakeShell.callsOf("save_show_as")[0].show as Show;
    expect(saved.sections[0].cues[0].text).toHaveLength(129);
  });

  it("a cue committed empty stays as a row that opens again", async () => {
    const { user } = renderEditor(show(section("s", "Scene", [])));
    await user.click(sectionBlock("Scene").getByRole("button", { name: "Insert cue at position 0" }));
    await user.keyboard("{Enter}");
    expect(cueTexts()).toEqual([""]);
    await user.click(sectionBlock("Scene").getByRole("button", { name: "Cue text" }));
    expect(editing()).toHaveValue("");
    await user.keyboard("Back{Enter}");
    expect(cueTexts()).toEqual(["Back"]);
  });
});

describe("titles and the inline editor", () => {
  it("a section title takes at most 60 characters; a longer one from a file shows whole and can shrink", async () => {
    const long = "L".repeat(70);
    const { user } = renderEditor(show(section("a", "A"), section("b", long)));
    await user.click(sectionBlock("A").getByRole("heading", { name: "A" }));
    expect(editing()).toHaveAttribute("maxlength", "60");
    await user.keyboard(`{End}${"b".repeat(65)}{Enter}`);
    expect(store().show.sections[0].title).toBe(`A${"b".repeat(59)}`);

    expect(sectionBlock(long).getByRole("heading", { name: long })).toBeInTheDocument();
    await user.click(sectionBlock(long).getByRole("heading", { name: long }));
    expect(editing()).toHaveValue(long);
    await user.keyboard("{End}{Backspace}{Enter}");
    expect(store().show.sections[1].title).toBe("L".repeat(69));
  });

  it("the show title and description have no limit and commit when the field loses the focus", async () => {
    const { user } = renderEditor(show(section("a", "A")));
    await user.click(editor().getByRole("heading", { level: 1, name: "Hamlet" }));
    expect(editing()).not.toHaveAttribute("maxlength");
    await user.keyboard(`{End}${" and more".repeat(10)}`);
    await user.click(editor().getByText("A play"));
    expect(store().show.title).toBe(`Hamlet${" and more".repeat(10)}`);
    await user.keyboard("{End}!{Escape}");
    expect(store().show.description).toBe("A play");
  });

  it("clicking into a field and out again commits the unchanged text, so the show is dirty", async () => {
    const { user } = renderEditor(show(section("a", "A")));
    await user.click(editor().getByText("A play"));
    act(() => (editing() as HTMLInputElement).blur());
    expect(store().show.description).toBe("A play");
    expect(store().isDirty).toBe(true);
  });

  it.each([
    { what: "Add Scene", field: "New Scene", start: () => editor().getByRole("button", { name: "Add Scene" }) },
    { what: "an insert button", field: "", start: () => editor().getByRole("button", { name: "Insert cue at position 0" }) },
    { what: "the show title", field: "Hamlet", start: () => editor().getByRole("heading", { level: 1 }).parentElement as HTMLElement },
  ])("Enter pressed on $what opens its field, and the release of that Enter leaves it open", async ({ field, start }) => {
    const { user } = renderEditor(show(section("a", "A")));
    start().focus();
    await user.keyboard("{Enter}");
    expect(editing()).toHaveValue(field);
    expect(editing()).toHaveFocus();
    await user.keyboard("{Control>}a{/Control}Typed{Enter}");
    expect(editor().queryByRole("textbox")).toBeNull();
    expect(editor().getByText("Typed")).toBeInTheDocument();
  });

  it("Enter and Escape act on release; Escape restores the stored text without an update", async () => {
    const { user } = renderEditor(show(section("a", "A")));
    await user.click(editor().getByRole("heading", { name: "A" }));
    await user.keyboard("{End}BC");
    fireEvent.keyDown(editing(), { key: "Enter" });
    fireEvent.keyDown(editing(), { key: "Escape" });
    expect(editing()).toHaveValue("ABC");
    fireEvent.keyUp(editing(), { key: "Escape" });
    expect(editor().queryByRole("textbox")).toBeNull();
    expect(store().show.sections[0].title).toBe("A");
    expect(store().isDirty).toBe(false);
  });
});

describe("a long show", () => {
  const lines = (count: number, prefix: string) =>
    Array.from({ length: count }, (_, i) => cue(`${prefix}-${i + 1}`, `${prefix} line ${i + 1}`));
  const toEnd = () => act(() => scrollWindowTo(Number.MAX_SAFE_INTEGER));

  it("draws the rows in view and tells each table's size; scrolling brings in the last cue, which edits", async () => {
    const { user } = renderEditor(show(section("s", "Scene", lines(3_000, "scene"))));
    const table = editor().getByRole("table", { name: "Cues of Scene" });
    expect(table).toHaveAttribute("aria-rowcount", "3001");
    expect(editor().getByText("scene line 1")).toBeInTheDocument();
    expect(editor().queryByText("scene line 3000")).toBeNull();

    toEnd();
    const last = await editor().findByText("scene line 3000");
    expect(last.closest("tr")).toHaveAttribute("aria-rowindex", "3000");
    expect(editor().queryByText("scene line 1")).toBeNull();
    expect(sectionBlock("Scene").getByRole("button", { name: "Insert cue at position 3000" })).toBeInTheDocument();

    await user.click(last);
    await user.keyboard("{End}, the end{Enter}");
    expect(store().show.sections[0].cues[2999].text).toBe("scene line 3000, the end");
    expect(editor().getByText("scene line 3000, the end")).toBeInTheDocument();
    expect(store().show.sections[0].cues[2998].text).toBe("scene line 2999");
  });

  it("sets the drawn rows of a nested section in its own block, with its title and tools", async () => {
    const acts = Array.from({ length: 50 }, (_, a) =>
      section(`act-${a + 1}`, `Act ${a + 1}`, [], [section(`scene-${a + 1}`, `Scene ${a + 1}`, lines(40, `act ${a + 1}`))]),
    );
    const { user } = renderEditor(show(...acts));
    expect(editor().queryByRole("region", { name: "Act 50" })).toBeNull();

    toEnd();
    const scene = within(await editor().findByRole("region", { name: "Scene 50" }));
    expect(editor().getByRole("region", { name: "Act 50" })).toContainElement(
      editor().getByRole("region", { name: "Scene 50" }),
    );
    expect(scene.getByText("act 50 line 40")).toBeInTheDocument();
    await user.click(scene.getByRole("button", { name: "Insert cue at position 40" }));
    expect(editing()).toHaveValue("");
    await user.keyboard("Curtain{Enter}");
    expect(store().show.sections[49].sections[0].cues.at(-1)?.text).toBe("Curtain");
    expect(scene.getByText("Curtain")).toBeInTheDocument();
  });

  it("a field open in a row that is scrolled out of the drawn part commits its text", async () => {
    const { user } = renderEditor(show(section("s", "Scene", lines(2_000, "scene"))));
    await user.click(editor().getByText("scene line 1"));
    await user.keyboard("{End} and more");
    toEnd();
    await editor().findByText("scene line 2000");
    await waitFor(() => expect(store().show.sections[0].cues[0].text).toBe("scene line 1 and more"));
    expect(store().isDirty).toBe(true);
  });

  it("Add child scene on a section whose children reach past the drawn rows scrolls to the new one and opens it", async () => {
    const scenes = Array.from({ length: 300 }, (_, i) => section(`scene-${i + 1}`, `Scene ${i + 1}`));
    const { user } = renderEditor(show(section("act", "Act 1", [], scenes)));
    expect(editor().queryByRole("heading", { level: 2, name: "Scene 300" })).toBeNull();

    await user.click(sectionBlock("Act 1").getByRole("button", { name: "Add child scene to Act 1" }));
    const field = await editor().findByRole("textbox");
    expect(field).toHaveValue("New Scene");
    expect(field).toHaveFocus();
    expect(window.scrollY).toBeGreaterThan(0);
    expect(editor().getByRole("heading", { level: 2, name: "Scene 300" })).toBeInTheDocument();
    await user.keyboard("Finale{Enter}");
    expect(store().show.sections[0].sections.map((s) => s.title).slice(-2)).toEqual(["Scene 300", "Finale"]);
  });

  it("a new cue opens once: drawn again after scrolling away and back, it stays closed", async () => {
    const { user } = renderEditor(show(section("s", "Scene", lines(2_000, "scene"))));
    await user.click(editor().getByRole("button", { name: "Insert cue at position 1" }));
    await user.keyboard("Inserted{Enter}");
    toEnd();
    await editor().findByText("scene line 2000");
    act(() => scrollWindowTo(0));
    expect(await editor().findByText("Inserted")).toBeInTheDocument();
    expect(editor().queryByRole("textbox")).toBeNull();
  });
});
