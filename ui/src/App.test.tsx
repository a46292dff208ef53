import { act, fireEvent, render, waitFor } from "@testing-library/react";
import { StrictMode } from "react";
import { describe, expect, it, vi } from "vitest";
import App from "@/App";
import { isDisplayWindow } from "@/app/roles";
import { IMPORT_PROGRESS_EVENT } from "@/hooks/useFileActions";
import type { LoadedShow, Section } from "@/store/show";
import { useShowStore } from "@/store/showStore";
import { fakeShell } from "@/test/fakePlatform";

const store = useShowStore;
const scene = (id: string, sections: Section[] = []): Section => ({ id, title: id, sections, cues: [] });

describe("window role", () => {
  it.each([
    { label: "live-display-1", display: true },
    { label: "live-display-12", display: true },
    { label: "live-display", display: true },
    { label: "main", display: false },
    { label: "Live-Display-1", display: false },
    { label: "LIVE-DISPLAY-2", display: false },
    { label: "x-live-display-1", display: false },
    { label: " live-display-1", display: false },
    { label: null, display: false },
  ])("label $label → display $display", ({ label, display }) => {
    fakeShell.label = label;
    expect(isDisplayWindow()).toBe(display);

    render(<App />);
    expect(document.querySelector('[data-slot="live-display"]') !== null).toBe(display);
    expect(document.querySelector('[data-slot="empty-show-screen"]') !== null).toBe(!display);
  });

  it("a display window registers no bindings and no import-progress listener", async () => {
    fakeShell.label = "live-display-2";
    render(<App />);
    await act(async () => undefined);
    expect(fakeShell.listenerCount(IMPORT_PROGRESS_EVENT)).toBe(0);
    fireEvent.keyDown(window, { key: "s", code: "KeyS", ctrlKey: true });
    await act(async () => undefined);
    expect(fakeShell.calls).toEqual([]);
  });

  it("a display window takes the dark theme too", () => {
    fakeShell.label = "live-display-1";
    render(<App />);
    expect(document.documentElement).toHaveClass("dark");
  });
});

describe("main composition", () => {
  const editorShown = () => document.querySelector('[data-slot="show-editor"]') !== null;
  const emptyShown = () => document.querySelector('[data-slot="empty-show-screen"]') !== null;

  it("a new page shows the empty-show screen", () => {
    render(<App />);
    expect(emptyShown()).toBe(true);
    expect(editorShown()).toBe(false);
  });

  it("switches to the editor with a top-level section and back when it is removed", () => {
    render(<App />);
    let id = "";
    act(() => {
      store.getState().renameShow("Kept");
      id = store.getState().addScene();
    });
    expect(editorShown()).toBe(true);
    expect(document.querySelector('[data-slot="sidebar"]')).not.toBeNull();
    act(() => store.getState().removeSection(id));
    expect(emptyShown()).toBe(true);
    expect(store.getState().show.title).toBe("Kept");
  });

  it("only top-level sections count", () => {
    store.setState({ show: { title: "", description: "", sections: [] } });
    render(<App />);
    act(() => store.setState({ show: { title: "", description: "", sections: [scene("a", [scene("b")])] } }));
    expect(editorShown()).toBe(true);
    act(() => store.getState().removeSection("a"));
    expect(emptyShown()).toBe(true);
  });

  it("shows the perform view in perform mode", () => {
    render(<App />);
    act(() => {
      store.getState().addScene();
      store.getState().setMode("perform");
    });
    expect(document.querySelector('[data-slot="perform-view"]')).not.toBeNull();
    expect(editorShown()).toBe(false);
  });

  it("Open by key in perform mode replaces the show and keeps the mode and positions", async () => {
    vi.spyOn(navigator, "platform", "get").mockReturnValue("MacIntel");
    const next: LoadedShow = {
      path: "/shows/next.kivo",
      showFile: { format: "kivo", version: 0, show: { title: "Next", description: "", sections: [scene("n")] } },
    };
    fakeShell.answer("load_show", () => next);
    store.setState({ mode: "perform", highlightIndex: 3, activeIndex: 1 });
    render(<App />);

    fireEvent.keyDown(window, { key: "o", code: "KeyO", metaKey: true });
    await waitFor(() => expect(store.getState().filePath).toBe("/shows/next.kivo"));
    expect(store.getState()).toMatchObject({ mode: "perform", highlightIndex: 3, activeIndex: 1 });
    expect(store.getState().show).toBe(next.showFile.show);
    expect(document.querySelector('[data-slot="perform-view"]')).not.toBeNull();
  });

  it("Open by key while the start dialog is open runs Open and leaves the dialog open", async () => {
    vi.spyOn(navigator, "platform", "get").mockReturnValue("MacIntel");
    render(<App />);
    expect(document.querySelector('[data-screen-slot="startup-dialog"]')).not.toBeNull();
    fireEvent.keyDown(document.activeElement ?? window, { key: "o", code: "KeyO", metaKey: true });
    await waitFor(() => expect(fakeShell.calls.map((c) => c.cmd)).toEqual(["confirm_discard_changes", "load_show"]));
    expect(document.querySelector('[data-screen-slot="startup-dialog"]')).not.toBeNull();
    expect(store.getState().initialized).toBe(false);
  });

  it.each(["edit", "perform"] as const)("shows the import panel in %s mode", (mode) => {
    store.setState({ mode, initialized: true });
    render(<App />);
    expect(document.body).not.toHaveTextContent("Importing PDF");
    act(() => store.getState().startImport());
    expect(document.body).toHaveTextContent("Importing PDF");
  });

  it("keeps the import-progress listener while the mode changes", async () => {
    render(<App />);
    await waitFor(() => expect(fakeShell.listenerCount(IMPORT_PROGRESS_EVENT)).toBe(1));
    act(() => store.getState().setMode("perform"));
    act(() => store.getState().setMode("edit"));
    expect(fakeShell.listenerCount(IMPORT_PROGRESS_EVENT)).toBe(1);
  });

  it("under React's strict mode still holds one listener and saves once per key press", async () => {
    store.setState({ filePath: "/shows/a.kivo" });
    render(
      <StrictMode>
        <App />
      </StrictMode>,
    );
    await waitFor(() => expect(fakeShell.listenerCount(IMPORT_PROGRESS_EVENT)).toBe(1));
    await act(async () => undefined);
    expect(fakeShell.listenerCount(IMPORT_PROGRESS_EVENT)).toBe(1);
    fireEvent.keyDown(window, { key: "s", code: "KeyS", ctrlKey: true });
    await act(async () => undefined);
    expect(fakeShell.callsOf("save_show")).toHaveLength(1);
  });

  it("removes its listener when the page goes away", async () => {
    const { unmount } = render(<App />);
    await waitFor(() => expect(fakeShell.listenerCount(IMPORT_PROGRESS_EVENT)).toBe(1));
    unmount();
    expect(fakeShell.listenerCount(IMPORT_PROGRESS_EVENT)).toBe(0);
  });
});

describe("closing the main window", () => {
  it("tells the shell whether the show has unsaved changes, as they come and go", () => {
    render(<App />);
    const probe = fakeShell.unsavedChanges;
    expect(probe?.()).toBe(false);
    act(() => {
      store.getState().addScene();
    });
    expect(probe?.()).toBe(true);
    act(() => store.getState().markSaved("/shows/a.kivo"));
    expect(probe?.()).toBe(false);
  });

  it("a display window has nothing to lose and says nothing", () => {
    fakeShell.label = "live-display-1";
    render(<App />);
    expect(fakeShell.unsavedChanges).toBeNull();
  });
});
