import { act, fireEvent, render, renderHook, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { IMPORT_PROGRESS_EVENT, errorText, useFileActions } from "@/hooks/useFileActions";
import type { LoadedShow, Show, ShowFile } from "@/store/show";
import { useShowStore } from "@/store/showStore";
import { deferred, fakeShell } from "@/test/fakePlatform";

const store = useShowStore;

const current: Show = {
  title: "Current",
  description: "",
  sections: [{ id: "s1", title: "Scene", sections: [], cues: [{ id: "c1", text: "Hello" }] }],
};
const other: Show = { title: "Other", description: "d", sections: [] };
const envelope = (show: Show): ShowFile => ({ format: "kivo", version: 0, show });

let consoleError: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
});

function withShow(show: Show, filePath: string | null, dirty = false) {
  store.setState({ show, filePath, isDirty: dirty });
}

function mount() {
  return renderHook(() => useFileActions()).result;
}

const snapshot = () => {
  const { show, filePath, isDirty } = store.getState();
  return { show, filePath, isDirty };
};

describe("errorText", () => {
  it.each([
    { failure: "Failed to write /x: denied", text: "Failed to write /x: denied" },
    { failure: new Error("boom"), text: "boom" },
    { failure: 42, text: "42" },
  ])("of $failure is $text", ({ failure, text }) => {
    expect(errorText(failure)).toBe(text);
  });
});

describe("Save and Save As", () => {
  it("Save without a path runs Save As, and the next Save goes to the chosen path without a dialog", async () => {
    withShow(current, null, true);
    fakeShell.answer("save_show_as", () => "/shows/chosen.kivo");
    const actions = mount();

    await act(() => actions.current.handleSave());
    expect(fakeShell.calls).toEqual([{ cmd: "save_show_as", args: { show: current } }]);
    expect(store.getState()).toMatchObject({ filePath: "/shows/chosen.kivo", isDirty: false });

    store.getState().renameShow("Renamed");
    const renamed = store.getState().show;
    await act(() => actions.current.handleSave());
    expect(fakeShell.calls.slice(1)).toEqual([
      { cmd: "save_show", args: { show: renamed, path: "/shows/chosen.kivo" } },
    ]);
    expect(store.getState().isDirty).toBe(false);
  });

  it("Save As cancelled shows nothing and changes nothing", async () => {
    withShow(current, "/shows/a.kivo", true);
    const before = snapshot();
    const actions = mount();
    await act(() => actions.current.handleSaveAs());
    expect(fakeShell.callsOf("save_show_as")).toHaveLength(1);
    expect(snapshot()).toEqual(before);
    expect(fakeShell.messages).toEqual([]);
  });

  it("an edit made while the save is pending keeps the show dirty for the next discard question", async () => {
    withShow(current, "/shows/a.kivo", true);
    const pending = deferred<null>();
    fakeShell.answer("save_show", () => pending.promise);
    fakeShell.answer("confirm_discard_changes", () => false);
    const actions = mount();

    const saving = actions.current.handleSave();
    act(() => store.getState().updateCue("c1", "Typed during the save"));
    pending.resolve(null);
    await act(() => saving);

    expect(fakeShell.callsOf("save_show")[0].show).toBe(current);
    expect(store.getState()).toMatchObject({ filePath: "/shows/a.kivo", isDirty: true });
    await act(() => actions.current.handleLoad());
    expect(fakeShell.callsOf("confirm_discard_changes")).toEqual([{ isDirty: true }]);
    expect(store.getState().show.sections[0].cues[0].text).toBe("Typed during the save");
  });

  it("a Save As answer that arrives after another show was opened does not bind that show to the file", async () => {
    withShow(current, null, true);
    const pending = deferred<string | null>();
    fakeShell.answer("save_show_as", () => pending.promise);
    fakeShell.answer("load_show", (): LoadedShow => ({ path: "/shows/other.kivo", showFile: envelope(other) }));
    const actions = mount();

    const saving = actions.current.handleSaveAs();
    await act(() => actions.current.handleLoad());
    pending.resolve("/shows/current.kivo");
    await act(() => saving);

    expect(snapshot()).toEqual({ show: other, filePath: "/shows/other.kivo", isDirty: false });
  });
});

describe("Open", () => {
  it("declined at the discard question never calls load_show", async () => {
    withShow(current, "/shows/a.kivo", true);
    const before = snapshot();
    fakeShell.answer("confirm_discard_changes", () => false);
    const actions = mount();
    await act(() => actions.current.handleLoad());
    expect(fakeShell.calls).toEqual([{ cmd: "confirm_discard_changes", args: { isDirty: true } }]);
    expect(snapshot()).toEqual(before);
  });

  it("cancelled at the file dialog changes nothing", async () => {
    withShow(current, "/shows/a.kivo", false);
    const before = snapshot();
    const actions = mount();
    await act(() => actions.current.handleLoad());
    expect(fakeShell.calls.map((c) => c.cmd)).toEqual(["confirm_discard_changes", "load_show"]);
    expect(fakeShell.callsOf("load_show")).toEqual([{}]);
    expect(snapshot()).toEqual(before);
  });

  it("puts the opened show in place with its path, clean", async () => {
    withShow(current, null, true);
    fakeShell.answer("load_show", (): LoadedShow => ({ path: "/shows/other.kivo", showFile: envelope(other) }));
    const actions = mount();
    await act(() => actions.current.handleLoad());
    expect(snapshot()).toEqual({ show: other, filePath: "/shows/other.kivo", isDirty: false });
  });
});

describe("failures of New, Save, Save As and Open", () => {
  it.each([
    { action: "handleNew", failing: "confirm_discard_changes", path: null },
    { action: "handleSave", failing: "save_show", path: "/shows/a.kivo" },
    { action: "handleSave", failing: "save_show_as", path: null },
    { action: "handleSaveAs", failing: "save_show_as", path: "/shows/a.kivo" },
    { action: "handleLoad", failing: "confirm_discard_changes", path: "/shows/a.kivo" },
    { action: "handleLoad", failing: "load_show", path: "/shows/a.kivo" },
  ] as const)("$action with $failing failing shows the message unchanged and keeps the store", async ({ action, failing, path }) => {
    withShow(current, path, true);
    const before = snapshot();
    const message = `Failed to read /shows/a.kivo: No such file or directory (${failing})`;
    fakeShell.answer(failing, () => Promise.reject(message));
    const actions = mount();

    await act(() => actions.current[action]());
    expect(fakeShell.messages).toEqual([message]);
    expect(consoleError).toHaveBeenCalledWith(message);
    expect(snapshot()).toEqual(before);
  });
});

describe("Import PDF", () => {
  it("puts the imported show in place without a path and ends idle", async () => {
    withShow(current, "/shows/a.kivo", false);
    fakeShell.answer("import_pdf_show", () => envelope(other));
    const actions = mount();
    await act(() => actions.current.handleImportPdf());
    expect(fakeShell.calls).toEqual([
      { cmd: "confirm_discard_changes", args: { isDirty: false } },
      { cmd: "import_pdf_show", args: {} },
    ]);
    expect(snapshot()).toEqual({ show: other, filePath: null, isDirty: false });
    expect(store.getState()).toMatchObject({ status: "idle", isImporting: false, phase: null, current: 0, total: 0 });
  });

  it("while an import runs, a second one does nothing and asks nothing", async () => {
    const question = deferred<boolean>();
    fakeShell.answer("confirm_discard_changes", () => question.promise);
    const actions = mount();
    const first = actions.current.handleImportPdf();
    await act(() => actions.current.handleImportPdf());
    expect(fakeShell.callsOf("confirm_discard_changes")).toHaveLength(1);
    question.resolve(false);
    await act(() => first);
  });

  it("declined at the question: importing while it is open, then idle", async () => {
    withShow(current, null, true);
    const question = deferred<boolean>();
    fakeShell.answer("confirm_discard_changes", () => question.promise);
    const actions = mount();

    let importing!: Promise<void>;
    act(() => {
      importing = actions.current.handleImportPdf();
    });
    expect(store.getState()).toMatchObject({ status: "importing", isImporting: true });
    expect(actions.current.isImporting).toBe(true);
    question.resolve(false);
    await act(() => importing);

    expect(fakeShell.callsOf("import_pdf_show")).toEqual([]);
    expect(store.getState()).toMatchObject({ status: "idle", isImporting: false });
    expect(store.getState().show).toBe(current);
  });

  it("cancelled at the file dialog: idle and the show unchanged", async () => {
    withShow(current, "/shows/a.kivo", false);
    const before = snapshot();
    const actions = mount();
    await act(() => actions.current.handleImportPdf());
    expect(store.getState().status).toBe("idle");
    expect(snapshot()).toEqual(before);
  });

  it.each(["confirm_discard_changes", "import_pdf_show"])(
    "a failing %s leaves status error with the message, no message box, and a new import clears it",
    async (failing) => {
      withShow(current, "/shows/a.kivo", false);
      fakeShell.answer(failing, () => Promise.reject("Failed to open PDF: bad header"));
      const actions = mount();
      await act(() => actions.current.handleImportPdf());

      expect(store.getState()).toMatchObject({ status: "error", error: "Failed to open PDF: bad header", phase: null });
      expect(consoleError).toHaveBeenCalledWith("Failed to open PDF: bad header");
      expect(fakeShell.messages).toEqual([]);
      expect(store.getState().show).toBe(current);

      fakeShell.answer(failing, () => (failing === "confirm_discard_changes" ? false : null));
      const again = actions.current.handleImportPdf();
      expect(store.getState()).toMatchObject({ status: "importing", error: null });
      await act(() => again);
      expect(store.getState()).toMatchObject({ status: "idle", error: null });
    },
  );

  it("applies progress while the import runs and drops events after it ended", async () => {
    const answer = deferred<ShowFile | null>();
    fakeShell.answer("import_pdf_show", () => answer.promise);
    const actions = mount();
    await waitFor(() => expect(fakeShell.listenerCount(IMPORT_PROGRESS_EVENT)).toBe(1));

    const importing = actions.current.handleImportPdf();
    await waitFor(() => expect(fakeShell.callsOf("import_pdf_show")).toHaveLength(1));
    act(() => fakeShell.broadcast(IMPORT_PROGRESS_EVENT, { phase: "render", current: 2, total: 5 }));
    expect(store.getState()).toMatchObject({ status: "importing", phase: "render", current: 2, total: 5 });

    answer.resolve(null);
    await act(() => importing);
    act(() => fakeShell.broadcast(IMPORT_PROGRESS_EVENT, { phase: "classify", current: 1, total: 1 }));
    expect(store.getState()).toMatchObject({ status: "idle", isImporting: false, phase: null, current: 0, total: 0 });
  });
});

describe("the actions", () => {
  it("keep their identity across renders", () => {
    const { result, rerender } = renderHook(() => useFileActions());
    const first = result.current;
    act(() => store.getState().renameShow("X"));
    rerender();
    for (const name of ["handleNew", "handleSave", "handleSaveAs", "handleLoad", "handleImportPdf"] as const) {
      expect(result.current[name]).toBe(first[name]);
    }
  });

  it("read the store when they run, not when they were rendered", async () => {
    fakeShell.answer("save_show", () => null);
    const actions = mount();
    act(() => withShow(other, "/late.kivo", true));
    await act(() => actions.current.handleSave());
    expect(fakeShell.callsOf("save_show")).toEqual([{ show: other, path: "/late.kivo" }]);
  });
});

describe("key bindings", () => {
  type Keys = { key: string; code: string; ctrlKey?: boolean; metaKey?: boolean; shiftKey?: boolean; altKey?: boolean };
  const S = { key: "s", code: "KeyS" };
  const O = { key: "o", code: "KeyO" };

  function setPlatform(platform: string) {
    vi.spyOn(navigator, "platform", "get").mockReturnValue(platform);
  }

  it.each<{ name: string; platform: string; keys: Keys & Record<string, unknown>; expected: string[] }>([
    { name: "Control+S elsewhere saves", platform: "Linux x86_64", keys: { ...S, ctrlKey: true }, expected: ["save_show"] },
    { name: "Command+S elsewhere does nothing", platform: "Linux x86_64", keys: { ...S, metaKey: true }, expected: [] },
    { name: "Command+S on a Mac saves", platform: "MacIntel", keys: { ...S, metaKey: true }, expected: ["save_show"] },
    { name: "Control+S on a Mac does nothing", platform: "MacIntel", keys: { ...S, ctrlKey: true }, expected: [] },
    { name: "Command+S on an iPad saves", platform: "iPad", keys: { ...S, metaKey: true }, expected: ["save_show"] },
    {
      name: "Command+Shift+S only saves as",
      platform: "MacIntel",
      keys: { key: "S", code: "KeyS", metaKey: true, shiftKey: true },
      expected: ["save_show_as"],
    },
    { name: "Control+Alt+S does nothing", platform: "Win32", keys: { ...S, ctrlKey: true, altKey: true }, expected: [] },
    { name: "Command+Alt+S does nothing", platform: "MacIntel", keys: { ...S, metaKey: true, altKey: true }, expected: [] },
    {
      name: "Command+Shift+O does nothing",
      platform: "MacIntel",
      keys: { key: "O", code: "KeyO", metaKey: true, shiftKey: true },
      expected: [],
    },

    {
      name: "AltGraph counts as Alt",
      platform: "Linux x86_64",
      keys: { ...S, ctrlKey: true, modifierAltGraph: true },
      expected: [],
    },
    {
      name: "Control+O opens",
      platform: "Linux x86_64",
      keys: { ...O, ctrlKey: true },
      expected: ["confirm_discard_changes", "load_show"],
    },
    {
      name: "the key in the S position counts whatever it prints",
      platform: "Linux x86_64",
      keys: { key: "ы", code: "KeyS", ctrlKey: true },
      expected: ["save_show"],
    },
    {
      name: "a key printing s elsewhere on the keyboard does not",
      platform: "Linux x86_64",
      keys: { key: "s", code: "Semicolon", ctrlKey: true },
      expected: [],
    },
    { name: "a held key does nothing", platform: "Linux x86_64", keys: { ...S, ctrlKey: true, repeat: true }, expected: [] },
    {
      name: "a key of an input-method composition does nothing",
      platform: "Linux x86_64",
      keys: { ...S, ctrlKey: true, isComposing: true },
      expected: [],
    },
    { name: "S alone does nothing", platform: "Linux x86_64", keys: S, expected: [] },
  ])("$name", async ({ platform, keys, expected }) => {
    setPlatform(platform);
    withShow(current, "/shows/a.kivo", true);
    mount();

    const kept = fireEvent.keyDown(window, keys);
    await act(async () => undefined);

    expect(fakeShell.calls.map((call) => call.cmd)).toEqual(expected);
    expect(kept).toBe(expected.length === 0);
  });

  it("the physical key rule is what decides: S printed in the O position opens", async () => {
    setPlatform("Linux x86_64");
    withShow(current, "/shows/a.kivo", true);
    mount();
    fireEvent.keyDown(window, { key: "s", code: "KeyO", ctrlKey: true });
    await act(async () => undefined);
    expect(fakeShell.calls.map((call) => call.cmd)).toEqual(["confirm_discard_changes", "load_show"]);
  });

  it.each([
    { field: "input", make: () => document.createElement("input") },
    { field: "textarea", make: () => document.createElement("textarea") },
    { field: "select", make: () => document.createElement("select") },
    {
      field: "contenteditable",
      make: () => {
        const div = document.createElement("div");
        div.setAttribute("contenteditable", "true");
        return div;
      },
    },
  ])("do nothing while a $field has the focus", async ({ make }) => {
    setPlatform("Linux x86_64");
    withShow(current, "/shows/a.kivo", true);
    mount();
    const field = document.body.appendChild(make());
    field.focus();

    const kept = fireEvent.keyDown(field, { ...S, ctrlKey: true });
    await act(async () => undefined);
    expect(kept).toBe(true);
    expect(fakeShell.calls).toEqual([]);
    field.remove();
  });

  it("act on keys the operator types outside text fields but not inside one", async () => {
    setPlatform("Linux x86_64");
    withShow(current, "/shows/a.kivo", true);
    mount();
    render(<input aria-label="Cue text" />);
    const user = userEvent.setup();

    await user.type(screen.getByLabelText("Cue text"), "{Control>}s{/Control}");
    expect(fakeShell.calls).toEqual([]);

    await user.click(document.body);
    await user.keyboard("{Control>}s{/Control}");
    await waitFor(() => expect(fakeShell.calls.map((call) => call.cmd)).toEqual(["save_show"]));
  });
});
