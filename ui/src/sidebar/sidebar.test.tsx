import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cue, renderEditor, section, store } from "@/test/editor";
import type { Show } from "@/store/show";
import { useSidebar } from "@/sidebar/SidebarProvider";
import { fakeShell } from "@/test/fakePlatform";
import { scrollListToEnd } from "@/test/layout";

vi.mock("@/about/data", async () => (await import("@/test/fakeBuildData")).fakeBuildData);

const show = (...sections: Show["sections"]): Show => ({ title: "Hamlet", description: "", sections });
const sidebar = () => document.querySelector('[data-slot="sidebar"]') as HTMLElement;
const group = (name: string) => within(screen.getByRole("group", { name }));

function setWidth(width: number) {
  Object.defineProperty(window, "innerWidth", { configurable: true, value: width });
}

afterEach(() => setWidth(1024));

describe("the outline", () => {
  it("shows leaves as plain entries and parents as closed collapsible entries, at every depth", async () => {
    const { user } = renderEditor(
      show(section("root", "Act 1", [], [section("a", "A", [cue("c", "cue text")]), section("b", "B", [], [section("c", "C")])])),
    );
    const sections = group("Sections");
    const act1 = sections.getByRole("button", { name: "Act 1" });
    expect(act1).toHaveAttribute("aria-expanded", "false");
    expect(sections.queryByText("A")).toBeNull();

    await user.click(act1);
    expect(sections.getByText("A").closest('[data-screen-slot="outline-leaf"]')).not.toBeNull();
    expect(sections.queryByRole("button", { name: "A" })).toBeNull();
    expect(sections.queryByText("cue text")).toBeNull();
    const b = sections.getByRole("button", { name: "B" });
    expect(sections.queryByText("C")).toBeNull();
    await user.click(b);
    expect(sections.getByText("C").closest('[data-screen-slot="outline-leaf"]')).not.toBeNull();
  });

  it("follows the editor at once", async () => {
    const { user } = renderEditor(show(section("a", "Scene A", [cue("c", "x")])));
    const editor = within(document.querySelector('[data-slot="show-editor"]') as HTMLElement);
    await user.click(editor.getByRole("button", { name: "Add Scene" }));
    await user.keyboard("Scene B{Enter}");
    expect(group("Sections").getAllByRole("listitem").map((item) => item.textContent)).toEqual(["Scene A", "Scene B"]);

    await user.click(editor.getByRole("heading", { level: 2, name: "Scene A" }));
    await user.keyboard("{Control>}a{/Control}Prologue{Enter}");
    expect(group("Sections").getAllByRole("listitem").map((item) => item.textContent)).toEqual(["Prologue", "Scene B"]);

    await user.click(editor.getByRole("button", { name: "Delete Scene B" }));
    expect(group("Sections").getAllByRole("listitem").map((item) => item.textContent)).toEqual(["Prologue"]);
  });
});

describe("a long outline", () => {
  const scenes = (count: number) => Array.from({ length: count }, (_, i) => section(`s-${i + 1}`, `Scene ${i + 1}`));
  const sidebarContent = () => document.querySelector('[data-slot="sidebar-content"]') as HTMLElement;

  it("draws the entries in view; scrolling the sidebar brings in the last, which opens like any other", async () => {
    const last = section("act", "Act 2000", [], [section("inner", "Inner scene")]);
    const { user } = renderEditor(show(...scenes(1_999), last));
    expect(group("Sections").getByText("Scene 1")).toBeInTheDocument();
    expect(group("Sections").queryByText("Scene 1999")).toBeNull();

    act(() => scrollListToEnd(sidebarContent()));
    const act2000 = await group("Sections").findByRole("button", { name: "Act 2000" });
    expect(group("Sections").getByText("Scene 1999").closest('[data-screen-slot="outline-leaf"]')).not.toBeNull();
    expect(group("Sections").queryByText("Scene 1")).toBeNull();
    expect(act2000).toHaveAttribute("aria-expanded", "false");
    await user.click(act2000);
    act(() => scrollListToEnd(sidebarContent()));
    expect(await group("Sections").findByText("Inner scene")).toBeInTheDocument();
    expect(act2000).toHaveAttribute("aria-expanded", "true");
  });
});

describe("the keyboard toggle", () => {
  it.each([
    { platform: "Win32", modifier: { ctrlKey: true } },
    { platform: "MacIntel", modifier: { metaKey: true } },
    { platform: "MacIntel", modifier: { ctrlKey: true } },
  ])("$modifier+B closes and reopens the wide sidebar, also from a title field", async ({ platform, modifier }) => {
    vi.spyOn(navigator, "platform", "get").mockReturnValue(platform);
    const { user } = renderEditor(show(section("a", "A")));
    expect(sidebar()).toHaveAttribute("data-state", "expanded");
    fireEvent.keyDown(window, { key: "b", code: "KeyB", ...modifier });
    expect(sidebar()).toHaveAttribute("data-state", "collapsed");

    await user.click(within(document.querySelector('[data-slot="show-editor"]') as HTMLElement).getByRole("heading", { name: "A" }));
    const field = screen.getByRole("textbox");
    expect(fireEvent.keyDown(field, { key: "b", code: "KeyB", ...modifier })).toBe(false);
    expect(sidebar()).toHaveAttribute("data-state", "expanded");
  });

  it.each([
    { layout: "wide", width: 1024, keys: "{Control>}b{/Control}" },
    { layout: "wide", width: 1024, keys: "{Meta>}b{/Meta}" },
    { layout: "narrow", width: 600, keys: "{Control>}b{/Control}" },
    { layout: "narrow", width: 600, keys: "{Meta>}b{/Meta}" },
  ])("$keys in the $layout sidebar's title field hides the sidebar and keeps the title typed", async ({ width, keys }) => {
    setWidth(width);
    const { user } = renderEditor(show(section("a", "A")));
    if (width < 768) await user.click(screen.getByRole("button", { name: "Toggle Sidebar" }));
    const showGroup = () => group("Show");
    await user.click(showGroup().getByRole("heading", { name: "Hamlet" }));
    await user.keyboard("{End} Q2");
    await user.keyboard(keys);
    if (width < 768) await waitFor(() => expect(screen.queryByRole("dialog", { name: "Sidebar" })).toBeNull());
    else expect(sidebar()).toHaveAttribute("data-state", "collapsed");
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(store().show.title).toBe("Hamlet Q2");
    expect(screen.getByRole("heading", { level: 1, name: "Hamlet Q2" })).toBeInTheDocument();
  });

  it.each([
    { held: "Control", modifier: { ctrlKey: true } },
    { held: "Command", modifier: { metaKey: true } },
  ])("$held+Shift+B does nothing", ({ modifier }) => {
    renderEditor(show(section("a", "A")));
    expect(fireEvent.keyDown(window, { key: "B", code: "KeyB", shiftKey: true, ...modifier })).toBe(true);
    expect(sidebar()).toHaveAttribute("data-state", "expanded");
  });

  it("keeps nothing of its state between page starts", () => {
    renderEditor(show(section("a", "A")));
    fireEvent.keyDown(window, { key: "b", code: "KeyB", ctrlKey: true });
    expect(sidebar()).toHaveAttribute("data-state", "collapsed");
    expect(document.cookie).toBe("");
    expect(localStorage.length).toBe(0);
  });

  it.each([
    { where: "on the empty-show screen", show: show(), mode: "edit" as const },
    { where: "in perform mode", show: show(section("a", "A")), mode: "perform" as const },
  ])("does nothing $where", ({ show: shown, mode }) => {
    store().setMode(mode);
    renderEditor(shown);
    expect(fireEvent.keyDown(window, { key: "b", code: "KeyB", ctrlKey: true })).toBe(true);
  });

  it("a closed sidebar takes no focus: its controls are inert until it opens again", async () => {
    const { user } = renderEditor(show(section("a", "A")));
    const controls = () => [
      screen.getByRole("button", { name: "Switch to perform mode" }),
      group("Show").getByRole("button", { name: "Hamlet" }),
      ...group("File").getAllByRole("button"),
      ...group("Help").getAllByRole("button"),
    ];
    expect(controls()).toHaveLength(9);
    const inert = () => controls().filter((control) => control.closest("[inert]") !== null).length;
    expect(inert()).toBe(0);

    await user.click(group("Show").getByRole("button", { name: "Hamlet" }));
    await user.keyboard("{Control>}b{/Control}");
    expect(sidebar()).toHaveAttribute("data-state", "collapsed");
    expect(inert()).toBe(9);
    expect(screen.getByRole("button", { name: "Toggle Sidebar" }).closest("[inert]")).toBeNull();
    expect(sidebar()).not.toContainElement(document.activeElement as HTMLElement);

    await user.click(screen.getByRole("button", { name: "Toggle Sidebar" }));
    expect(inert()).toBe(0);
  });

  it("the rail toggles too and is not reached with Tab", async () => {
    const { user } = renderEditor(show(section("a", "A")));
    const rail = screen.getByRole("button", { name: "Toggle Sidebar" });
    expect(rail).toHaveAttribute("tabindex", "-1");
    expect(rail).toHaveAttribute("title", "Toggle Sidebar");
    await user.click(rail);
    expect(sidebar()).toHaveAttribute("data-state", "collapsed");
    await user.click(rail);
    expect(sidebar()).toHaveAttribute("data-state", "expanded");
  });
});

describe("a narrow window", () => {
  it("hides the sidebar behind the header's toggle; the panel opens with its hidden title and closes on Escape", async () => {
    setWidth(600);
    const { user } = renderEditor(show(section("a", "A")));
    expect(sidebar()).toBeNull();
    expect(screen.queryByRole("dialog")).toBeNull();

    await user.click(screen.getByRole("button", { name: "Toggle Sidebar" }));
    const panel = screen.getByRole("dialog", { name: "Sidebar" });
    expect(document.querySelector('[data-slot="sheet-overlay"]')).not.toBeNull();
    expect(panel).toHaveAccessibleDescription("Displays the mobile sidebar.");
    expect(within(panel).queryByRole("button", { name: "Close" })).toBeNull();
    expect(within(panel).getByRole("button", { name: "Save As" })).toBeInTheDocument();

    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    fireEvent.keyDown(window, { key: "b", ctrlKey: true });
    expect(screen.getByRole("dialog", { name: "Sidebar" })).toBeInTheDocument();
  });

  it("Escape in the panel's title field restores the title and keeps the panel; the next Escape closes it", async () => {
    setWidth(600);
    const { user } = renderEditor(show(section("a", "A")));
    await user.click(screen.getByRole("button", { name: "Toggle Sidebar" }));
    const panel = () => within(screen.getByRole("dialog", { name: "Sidebar" }));
    await user.click(panel().getByRole("heading", { name: "Hamlet" }));
    await user.keyboard("{End} draft{Escape}");
    expect(store().show.title).toBe("Hamlet");
    expect(store().isDirty).toBe(false);
    expect(panel().getByRole("heading", { name: "Hamlet" })).toBeInTheDocument();
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(store().show.title).toBe("Hamlet");
  });

  it("crossing 768 px switches layouts at once", () => {
    renderEditor(show(section("a", "A")));
    act(() => {
      setWidth(767);
      window.dispatchEvent(new Event("resize"));
    });
    expect(sidebar()).toBeNull();
    expect(screen.getByRole("button", { name: "Toggle Sidebar" }).closest("header")).not.toBeNull();
    act(() => {
      setWidth(768);
      window.dispatchEvent(new Event("resize"));
    });
    expect(sidebar()).toHaveAttribute("data-state", "expanded");
  });

  it("a wide window shows no toggle button in the header", () => {
    renderEditor(show(section("a", "A")));
    const header = document.querySelector('[data-slot="show-editor"] header') as HTMLElement;
    expect(within(header).queryByRole("button", { name: "Toggle Sidebar" })).toBeNull();
  });
});

describe("the sidebar's entries", () => {
  it("file entries run the file actions; renaming the show in the Show group renames it", async () => {
    fakeShell.answer("save_show_as", () => "/shows/hamlet.kivo");
    const { user } = renderEditor(show(section("a", "A")));
    await user.click(group("Show").getByRole("heading", { name: "Hamlet" }));
    await user.keyboard("{Control>}a{/Control}Macbeth{Enter}");
    expect(store().show.title).toBe("Macbeth");
    await user.click(group("File").getByRole("button", { name: "Save" }));
    await waitFor(() => expect(store().filePath).toBe("/shows/hamlet.kivo"));
    expect((fakeShell.callsOf("save_show_as")[0].show as Show).title).toBe("Macbeth");
    await user.click(group("File").getByRole("button", { name: "New" }));
    await waitFor(() => expect(store().show.title).toBe("New Show"));
  });

  it("Import PDF is disabled while an import runs", () => {
    renderEditor(show(section("a", "A")));
    const entry = group("File").getByRole("button", { name: "Import PDF" });
    expect(entry).toBeEnabled();
    act(() => store().startImport());
    expect(entry).toBeDisabled();
    act(() => store().dismissImport());
    expect(entry).toBeEnabled();
  });

  it.each([
    { entry: "Licenses", sheet: "Licenses" },
    { entry: "About", sheet: "About kivo" },
  ])("$entry opens the $sheet sheet, which closes again", async ({ entry, sheet }) => {
    const { user } = renderEditor(show(section("a", "A")));
    await user.click(group("Help").getByRole("button", { name: entry }));
    // The sheet's module is loaded when it is first opened.
    expect(await screen.findByRole("dialog", { name: sheet })).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Close" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("the mode switch reads Perform and switches to perform mode", async () => {
    const { user } = renderEditor(show(section("a", "A")));
    const toggle = screen.getByRole("button", { name: "Switch to perform mode" });
    expect(toggle).toHaveTextContent("Perform");
    await user.click(toggle);
    expect(store().mode).toBe("perform");
  });
});

it("a sidebar part outside its provider fails with a clear message", () => {
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  function Orphan() {
    useSidebar();
    return null;
  }
  expect(() => render(<Orphan />)).toThrow("useSidebar must be used within a SidebarProvider.");
});
