// What happens to text typed into a field that is still open when the show is replaced, when an
// import ends, or when the window is closed.
import { act, screen, waitFor, within } from "@testing-library/react";
import type { UserEvent } from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { fileActions } from "@/hooks/useFileActions";
import { QUESTION_OPEN } from "@/platform";
import type { Show, ShowFile } from "@/store/show";
import { cue, renderEditor, section, store } from "@/test/editor";
import { deferred, fakeShell } from "@/test/fakePlatform";

vi.mock("@/about/data", async () => (await import("@/test/fakeBuildData")).fakeBuildData);

const edited = (): Show => ({
  title: "Draft",
  description: "Notes",
  sections: [section("s1", "Scene 1", [cue("c1", "Who's there?")])],
});
const hamlet: Show = {
  title: "Hamlet",
  description: "A tragedy",
  sections: [section("h1", "Act 1", [cue("h-c1", "Nay, answer me")])],
};
const envelope = (show: Show): ShowFile => ({ format: "kivo", version: 0, show });

const editor = () => within(document.querySelector('[data-slot="show-editor"]') as HTMLElement);
const sidebar = () => within(document.querySelector('[data-slot="sidebar"]') as HTMLElement);

// Each way of opening a field: a click on its text, then the caret at the end.
const fields: Array<{ name: string; open: (user: UserEvent) => Promise<void> }> = [
  { name: "the show title", open: (user) => user.click(editor().getByRole("heading", { level: 1, name: "Draft" })) },
  { name: "the sidebar's show title", open: (user) => user.click(sidebar().getByRole("heading", { name: "Draft" })) },
  { name: "the description", open: (user) => user.click(editor().getByText("Notes")) },
  { name: "a section title", open: (user) => user.click(editor().getByRole("heading", { level: 2, name: "Scene 1" })) },
  { name: "a cue", open: (user) => user.click(editor().getByText("Who's there?")) },
];

async function typeInto(user: UserEvent, open: (user: UserEvent) => Promise<void>) {
  await open(user);
  await user.keyboard("{End}Typed");
  expect((screen.getByRole("textbox") as HTMLInputElement).value).toMatch(/Typed$/);
}

/** Lets the fields' last commits, if any, run. */
const settle = () => act(async () => await new Promise((resolve) => setTimeout(resolve, 0)));

describe("a field open while the show is replaced", () => {
  it.each(fields)("$name ends without writing into the imported show, which opens clean", async ({ open }) => {
    const { user } = renderEditor(edited());
    const file = deferred<ShowFile | null>();
    fakeShell.answer("import_pdf_show", () => file.promise);
    await user.click(sidebar().getByRole("button", { name: "Import PDF" }));
    await typeInto(user, open);

    await act(async () => file.resolve(envelope(hamlet)));
    await settle();
    expect(store().show).toEqual(hamlet);
    expect(store().isDirty).toBe(false);
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(editor().getByRole("heading", { level: 1, name: "Hamlet" })).toBeInTheDocument();
    expect(sidebar().getByRole("heading", { name: "Hamlet" })).toBeInTheDocument();
  });

  it.each([
    { action: "New", run: () => fileActions.handleNew(), title: "New Show" },
    { action: "Open", run: () => fileActions.handleLoad(), title: "Hamlet" },
  ])("$action ends every open field without a word and the new show opens clean", async ({ run, title }) => {
    const { user } = renderEditor(edited());
    act(() => store().renameShow("Draft"));
    const answer = deferred<boolean>();
    fakeShell.answer("confirm_discard_changes", () => answer.promise);
    fakeShell.answer("load_show", () => ({ path: "/shows/hamlet.kivo", showFile: envelope(hamlet) }));
    let done!: Promise<void>;
    act(() => {
      done = run();
    });
    // The question is up, and the window behind it still takes typing.
    await typeInto(user, fields[4].open);

    await act(async () => {
      answer.resolve(true);
      await done;
    });
    await settle();
    expect(store().show.title).toBe(title);
    expect(JSON.stringify(store().show)).not.toContain("Typed");
    expect(store().isDirty).toBe(false);
    expect(screen.queryByRole("textbox")).toBeNull();
  });
});

describe("edits made while an import runs", () => {
  async function importWithEdits(answer: boolean, edit: (user: UserEvent) => Promise<void>) {
    const { user } = renderEditor(edited());
    const file = deferred<ShowFile | null>();
    fakeShell.answer("import_pdf_show", () => file.promise);
    await user.click(sidebar().getByRole("button", { name: "Import PDF" }));
    expect(fakeShell.callsOf("confirm_discard_changes")).toEqual([{ isDirty: false }]);
    await edit(user);
    fakeShell.answer("confirm_discard_changes", () => answer);
    await act(async () => file.resolve(envelope(hamlet)));
    await settle();
    return user;
  }

  const renameScene = async (user: UserEvent) => {
    await user.click(editor().getByRole("heading", { level: 2, name: "Scene 1" }));
    await user.keyboard("{End} revised{Enter}");
  };

  it("are asked about again when it ends; No keeps the edited show and drops the imported one", async () => {
    await importWithEdits(false, renameScene);
    expect(fakeShell.callsOf("confirm_discard_changes")).toEqual([{ isDirty: false }, { isDirty: true }]);
    expect(store().show.sections[0].title).toBe("Scene 1 revised");
    expect(store().show.title).toBe("Draft");
    expect(store().isDirty).toBe(true);
    expect(store().status).toBe("idle");
    expect(screen.queryByText("Importing PDF")).toBeNull();
  });

  it("Yes puts the imported show in place, clean", async () => {
    await importWithEdits(true, renameScene);
    expect(fakeShell.callsOf("confirm_discard_changes")).toHaveLength(2);
    expect(store().show).toEqual(hamlet);
    expect(store().isDirty).toBe(false);
  });

  it("text typed into a field still open counts as an edit; No leaves the field open with it", async () => {
    await importWithEdits(false, (user) => typeInto(user, fields[0].open));
    expect(fakeShell.callsOf("confirm_discard_changes")).toEqual([{ isDirty: false }, { isDirty: true }]);
    expect(store().show.title).toBe("Draft");
    expect(screen.getByRole("textbox")).toHaveValue("DraftTyped");
  });

  it("without edits the import asks once", async () => {
    await importWithEdits(true, async () => undefined);
    expect(fakeShell.callsOf("confirm_discard_changes")).toHaveLength(1);
    expect(store().show).toEqual(hamlet);
  });

  it("an edit saved meanwhile loses nothing: the second question finds the show clean", async () => {
    fakeShell.answer("save_show_as", () => "/shows/draft.kivo");
    await importWithEdits(true, async (user) => {
      await renameScene(user);
      await act(() => fileActions.handleSave());
    });
    expect(fakeShell.callsOf("confirm_discard_changes")).toEqual([{ isDirty: false }, { isDirty: false }]);
    expect(store().show).toEqual(hamlet);
  });
});

describe("an import that ends while Open runs", () => {
  it.each([
    { answer: false, opened: null, asked: [{ isDirty: false }, { isDirty: true }, { isDirty: true }], title: "Hamlet" },
    { answer: true, opened: "Macbeth", asked: [{ isDirty: false }, { isDirty: true }, { isDirty: false }], title: "Hamlet" },
    { answer: true, opened: null, asked: [{ isDirty: false }, { isDirty: true }, { isDirty: true }], title: "Hamlet" },
  ])(
    "waits for Open to end (answer $answer, file $opened) and asks one question at a time",
    async ({ answer, opened, asked, title }) => {
      const { user } = renderEditor(edited());
      const file = deferred<ShowFile | null>();
      fakeShell.answer("import_pdf_show", () => file.promise);
      await user.click(sidebar().getByRole("button", { name: "Import PDF" }));
      act(() => store().renameShow("Draft 2"));

      const openQuestion = deferred<boolean>();
      fakeShell.answer("confirm_discard_changes", () => openQuestion.promise);
      const chosen = deferred<unknown>();
      fakeShell.answer("load_show", () => chosen.promise);
      let opening!: Promise<void>;
      act(() => {
        opening = fileActions.handleLoad();
      });
      await act(async () => file.resolve(envelope(hamlet)));
      await settle();
      // Open's question is up: the import neither asks over it nor replaces the show.
      expect(fakeShell.callsOf("confirm_discard_changes")).toHaveLength(2);
      expect(store().show.title).toBe("Draft 2");

      fakeShell.answer("confirm_discard_changes", () => true);
      await act(async () => openQuestion.resolve(answer));
      await settle();
      // Nor while Open's file dialog is up.
      if (answer) expect(fakeShell.callsOf("confirm_discard_changes")).toHaveLength(2);
      await act(async () => {
        chosen.resolve(opened ? { path: "/shows/macbeth.kivo", showFile: envelope({ ...hamlet, title: opened }) } : null);
        await opening;
      });
      await settle();
      expect(fakeShell.callsOf("confirm_discard_changes")).toEqual(asked);
      expect(store().show.title).toBe(title);
      expect(store().isDirty).toBe(false);
    },
  );
});

describe("closing the window with a field open", () => {
  it("text typed but not committed is committed and counts as unsaved", async () => {
    const { user } = renderEditor(edited());
    await typeInto(user, fields[4].open);
    expect(store().isDirty).toBe(false);

    let answer: unknown;
    act(() => {
      answer = fakeShell.unsavedChanges?.();
    });
    expect(answer).toBe(true);
    expect(store().show.sections[0].cues[0].text).toBe("Who's there?Typed");
    await waitFor(() => expect(screen.queryByRole("textbox")).toBeNull());
  });

  it("a field opened but not changed is no unsaved work and stays open", async () => {
    const { user } = renderEditor(edited());
    await fields[0].open(user);
    let answer: unknown;
    act(() => {
      answer = fakeShell.unsavedChanges?.();
    });
    expect(answer).toBe(false);
    expect(store().isDirty).toBe(false);
    expect(screen.getByRole("textbox")).toHaveValue("Draft");
  });
});

describe("closing the window while a discard question is up", () => {
  it.each([
    { action: "New", run: () => fileActions.handleNew() },
    { action: "Open", run: () => fileActions.handleLoad() },
    { action: "Import PDF", run: () => fileActions.handleImportPdf() },
  ])("asks nothing over the question of $action; once it is answered, the close asks as before", async ({ run }) => {
    renderEditor(edited());
    act(() => store().renameShow("Draft 2"));
    const answer = deferred<boolean>();
    fakeShell.answer("confirm_discard_changes", () => answer.promise);
    let done!: Promise<void>;
    act(() => {
      done = run();
    });
    expect(fakeShell.unsavedChanges?.()).toBe(QUESTION_OPEN);

    await act(async () => {
      answer.resolve(false);
      await done;
    });
    expect(fakeShell.unsavedChanges?.()).toBe(true);
  });
});
