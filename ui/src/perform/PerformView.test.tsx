import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PerformView } from "@/perform/PerformView";
import type { Section, Show } from "@/store/show";
import { useShowStore } from "@/store/showStore";
import { deferred, fakeShell } from "@/test/fakePlatform";
import { scrollListTo, scrollListToEnd } from "@/test/layout";

const section = (title: string, cues: string[], sections: Section[] = []): Section => ({
  id: `s-${title}`,
  title,
  cues: cues.map((text) => ({ id: `c-${text}`, text })),
  sections,
});

// Rows: 0 divider "Act 1 - Scene 1", 1 a, 2 b, 3 divider "Epilogue", 4 c.
const play: Show = {
  title: "Play",
  description: "",
  sections: [section("Act 1", [], [section("Scene 1", ["a", "b"])]), section("Epilogue", ["c"])],
};

let scrolled: Element[] = [];

beforeEach(() => {
  scrolled = [];
  Element.prototype.scrollIntoView = vi.fn(function (this: Element, options?: boolean | ScrollIntoViewOptions) {
    expect(options).toEqual({ block: "start", behavior: "instant" });
    scrolled.push(this);
  });
});

afterEach(() => {
  delete (Element.prototype as Partial<Element>).scrollIntoView;
});

function perform(show: Show = play, indices: { highlightIndex?: number; activeIndex?: number } = {}) {
  useShowStore.setState({ show, mode: "perform", ...indices });
  return render(<PerformView />);
}

const cueFired = () => fakeShell.emitted.filter((event) => event.event === "cue-fired").map((event) => event.payload);
const indices = () => {
  const { highlightIndex, activeIndex } = useShowStore.getState();
  return { highlightIndex, activeIndex };
};
const cueDisplay = () => document.querySelector('[data-slot="perform-cue-display"]') as HTMLElement;
const highlightedRow = () => document.querySelector('[data-highlighted="true"]');
const row = (text: string) => screen.getByText(text).closest("tr") as HTMLElement;

describe("PerformView list", () => {
  it("shows every cue under dividers naming its section path", () => {
    perform();
    const rows = within(screen.getByRole("table", { name: "Cues" })).getAllByRole("row");
    expect(rows.map((r) => r.textContent)).toEqual(["Act 1 - Scene 1", "a", "b", "Epilogue", "c"]);
  });

  it("draws the top bar's buttons, the dividers across the table and the highlighted row apart from the others", () => {
    perform(play, { highlightIndex: 2, activeIndex: 1 });
    const listRow = (text: string) =>
      within(screen.getByRole("table", { name: "Cues" })).getByText(text).closest("tr") as HTMLElement;
    expect(within(cueDisplay()).getByText("a")).toBeInTheDocument();
    for (const [name, icon] of [["Open live display window", "lucide-monitor"], ["Back to edit mode", "lucide-pen"]]) {
      const button = screen.getByRole("button", { name });
      expect(button).toHaveAttribute("data-variant", "outline");
      expect(button).toHaveAttribute("data-size", "sm");
      expect(button.firstElementChild).toHaveClass(icon);
    }

    expect(listRow("Epilogue").firstElementChild).toHaveAttribute("colspan", "2");
    expect(listRow("b")).toHaveClass("bg-accent", "text-accent-foreground");
    expect(listRow("a")).toHaveClass("opacity-50");
    expect(listRow("a")).not.toHaveClass("bg-accent");
  });

  it("starts with nothing highlighted and an empty cue display", () => {
    perform();
    expect(highlightedRow()).toBeNull();
    expect(cueDisplay()).toBeEmptyDOMElement();
    for (const text of ["a", "b", "c"]) expect(row(text)).toHaveClass("opacity-50");
  });

  it("highlights a clicked row and scrolls it to the top; a divider does not react", async () => {
    const user = userEvent.setup();
    perform();
    await user.click(screen.getByText("b"));
    expect(indices().highlightIndex).toBe(2);
    expect(row("b")).toHaveClass("bg-accent", "text-accent-foreground");
    expect(row("b")).not.toHaveClass("opacity-50");
    await vi.waitFor(() => expect(scrolled).toEqual([row("b")]));

    await user.click(screen.getByText("Epilogue"));
    expect(indices().highlightIndex).toBe(2);
  });

  it("scrolls the row that the arrow keys highlight", async () => {
    const user = userEvent.setup();
    perform();
    await user.keyboard("{ArrowDown}{ArrowDown}");
    await vi.waitFor(() => expect(scrolled.at(-1)).toBe(row("b")));
  });
});

describe("a long show", () => {
  const lines = Array.from({ length: 10_000 }, (_, i) => `line ${i + 1}`);
  const long: Show = { title: "Long", description: "", sections: [section("Act", lines)] };
  const list = () => document.querySelector('[data-slot="perform-list"]') as HTMLElement;
  const table = () => screen.getByRole("table", { name: "Cues" });

  it("draws the rows in view and tells how many there are; scrolling brings in the others", async () => {
    perform(long);
    expect(table()).toHaveAttribute("aria-rowcount", "10001");
    expect(within(table()).getAllByRole("row")[0]).toHaveTextContent("Act");
    expect(screen.getByText("line 1")).toBeInTheDocument();
    expect(screen.queryByText("line 5000")).toBeNull();

    act(() => scrollListToEnd(list()));
    expect(await screen.findByText("line 10000")).toBeInTheDocument();
    expect(row("line 10000")).toHaveAttribute("aria-rowindex", "10001");
    expect(screen.queryByText("line 1")).toBeNull();
  });

  it("the keys reach the last cue: it is drawn, highlighted, scrolled to the top and fired", async () => {
    const user = userEvent.setup();
    perform(long, { highlightIndex: 9999 });
    expect(screen.queryByText("line 10000")).toBeNull();
    await user.keyboard("{ArrowDown}");
    expect(await screen.findByText("line 10000")).toBeInTheDocument();
    expect(row("line 10000")).toHaveAttribute("data-highlighted", "true");
    await vi.waitFor(() => expect(scrolled.at(-1)).toBe(row("line 10000")));
    await user.keyboard("[Space]");
    expect(cueFired()).toEqual([{ cueText: "line 10000" }]);
    expect(cueDisplay()).toHaveTextContent("line 10000");
  });

  it("a row drawn again by scrolling back is not scrolled to the top again", async () => {
    const user = userEvent.setup();
    perform(long);
    await user.keyboard("{ArrowDown}");
    await vi.waitFor(() => expect(scrolled).toEqual([row("line 1")]));
    act(() => scrollListToEnd(list()));
    await screen.findByText("line 10000");
    act(() => scrollListTo(list(), 0));
    await screen.findByText("line 1");
    await new Promise((resolve) => requestAnimationFrame(resolve));
    expect(scrolled).toHaveLength(1);
  });
});

describe("PerformView keys", () => {
  it("first Space blanks the displays and highlights the first cue; the second fires it", async () => {
    const user = userEvent.setup();
    perform();

    await user.keyboard("[Space]");
    expect(cueFired()).toEqual([{ cueText: null }]);
    expect(indices()).toEqual({ highlightIndex: 1, activeIndex: -1 });
    expect(cueDisplay()).toBeEmptyDOMElement();

    await user.keyboard("[Space]");
    expect(cueFired()).toEqual([{ cueText: null }, { cueText: "a" }]);
    expect(indices()).toEqual({ highlightIndex: 2, activeIndex: 1 });
    expect(cueDisplay()).toHaveTextContent("a");
    expect(row("b")).toHaveAttribute("data-highlighted", "true");
  });

  it("sends the broadcast from the key press itself, before the view renders the fired cue", () => {
    perform(play, { highlightIndex: 1 });
    const barAtBroadcast: string[] = [];
    vi.spyOn(fakeShell.emitted, "push").mockImplementation((event) => {
      barAtBroadcast.push(`${event.event}: ${cueDisplay().textContent}`);
      return 0;
    });
    fireEvent.keyDown(window, { key: " ", code: "Space" });
    expect(barAtBroadcast).toEqual(["cue-fired: "]);
    expect(cueDisplay()).toHaveTextContent("a");
  });

  it("fires the last cue again when Space is pressed on it twice", async () => {
    const user = userEvent.setup();
    perform(play, { highlightIndex: 4 });
    await user.keyboard("[Space][Space]");
    expect(cueFired()).toEqual([{ cueText: "c" }, { cueText: "c" }]);
    expect(indices()).toEqual({ highlightIndex: 4, activeIndex: 4 });
  });

  it("ArrowDown skips dividers and stays on the last cue", async () => {
    const user = userEvent.setup();
    perform();
    const seen: number[] = [];
    for (let i = 0; i < 4; i++) {
      await user.keyboard("{ArrowDown}");
      seen.push(indices().highlightIndex);
    }
    expect(seen).toEqual([1, 2, 4, 4]);
  });

  it("ArrowUp on the first cue removes the highlight; Space then blanks and highlights it again", async () => {
    const user = userEvent.setup();
    perform(play, { highlightIndex: 1 });
    await user.keyboard("{ArrowUp}");
    expect(indices().highlightIndex).toBe(-1);
    expect(highlightedRow()).toBeNull();
    await user.keyboard("[Space]");
    expect(cueFired()).toEqual([{ cueText: null }]);
    expect(indices().highlightIndex).toBe(1);
  });

  it("keeps no highlight in a show without cues, and Space broadcasts null", async () => {
    const user = userEvent.setup();
    perform({ title: "", description: "", sections: [section("Scene 1", [])] });
    await user.keyboard("{ArrowDown}[Space]");
    expect(indices()).toEqual({ highlightIndex: -1, activeIndex: -1 });
    expect(cueFired()).toEqual([{ cueText: null }]);
  });

  it.each([
    ["Shift+Space", { key: " ", code: "Space", shiftKey: true }],
    ["Alt+ArrowDown", { key: "ArrowDown", code: "ArrowDown", altKey: true }],
    ["Control+ArrowUp", { key: "ArrowUp", code: "ArrowUp", ctrlKey: true }],
    ["a held ArrowDown", { key: "ArrowDown", code: "ArrowDown", repeat: true }],
    ["a held Space", { key: " ", code: "Space", repeat: true }],
    ["Escape while composing", { key: "Escape", code: "Escape", isComposing: true }],
  ])("%s does nothing", (_name, init) => {
    perform(play, { highlightIndex: 2, activeIndex: 1 });
    fireEvent.keyDown(window, init);
    expect(indices()).toEqual({ highlightIndex: 2, activeIndex: 1 });
    expect(useShowStore.getState().mode).toBe("perform");
    expect(fakeShell.emitted).toEqual([]);
  });

  it("matches Space by its physical key, whatever the layout prints on it", () => {
    perform(play, { highlightIndex: 1 });
    fireEvent.keyDown(window, { key: "x", code: "Space" });
    expect(cueFired()).toEqual([{ cueText: "a" }]);
  });

  it("ignores keys typed into a text field", async () => {
    const user = userEvent.setup();
    perform(play, { highlightIndex: 1 });
    const field = document.createElement("input");
    document.body.append(field);
    await user.click(field);
    await user.keyboard("[Space]{ArrowDown}{Escape}");
    expect(indices()).toEqual({ highlightIndex: 1, activeIndex: -1 });
    expect(fakeShell.emitted).toEqual([]);
    field.remove();
  });

  it.each([
    ["ArrowDown", { key: "ArrowDown", code: "ArrowDown" }],
    ["ArrowUp", { key: "ArrowUp", code: "ArrowUp" }],
    ["Space", { key: " ", code: "Space" }],
    ["Escape", { key: "Escape", code: "Escape" }],
  ])("%s keeps its default action", (_name, init) => {
    perform(play, { highlightIndex: 1 });
    expect(fireEvent.keyDown(window, init)).toBe(true);
  });
});

describe("leaving perform mode", () => {
  it.each([
    ["Escape", async () => userEvent.setup().keyboard("{Escape}")],
    ["Back to Edit", async () => userEvent.setup().click(screen.getByRole("button", { name: "Back to edit mode" }))],
  ])("%s returns to edit with both indices -1 and broadcasts nothing", async (_name, leave) => {
    perform(play, { highlightIndex: 2, activeIndex: 1 });
    await leave();
    expect(useShowStore.getState().mode).toBe("edit");
    expect(indices()).toEqual({ highlightIndex: -1, activeIndex: -1 });
    expect(fakeShell.emitted).toEqual([]);
  });

  it("removes its keys when the view goes", async () => {
    const user = userEvent.setup();
    const { unmount } = perform();
    unmount();
    await user.keyboard("{ArrowDown}[Space]");
    expect(indices()).toEqual({ highlightIndex: -1, activeIndex: -1 });
    expect(fakeShell.emitted).toEqual([]);
  });
});

describe("Open Display", () => {
  it("opens one more display window per press, without waiting for the answer", async () => {
    const user = userEvent.setup();
    const answer = deferred<string>();
    fakeShell.answer("open_display_window", () => answer.promise);
    perform();
    const button = screen.getByRole("button", { name: "Open live display window" });
    expect(button).toHaveTextContent("Open Display");
    await user.click(button);
    await user.click(button);
    expect(fakeShell.callsOf("open_display_window")).toEqual([{}, {}]);
    expect(button).toBeEnabled();
  });

  it("leaves the keyboard focus where it was, so the next Space fires and opens nothing", async () => {
    const user = userEvent.setup();
    perform(play, { highlightIndex: 1 });
    await user.click(screen.getByRole("button", { name: "Open live display window" }));
    expect(document.activeElement).toBe(document.body);
    await user.keyboard("[Space]");
    expect(fakeShell.callsOf("open_display_window")).toEqual([{}]);
    expect(cueFired()).toEqual([{ cueText: "a" }]);
  });

  it("still opens a display from the keyboard focus, as Space on any focused button does", async () => {
    const user = userEvent.setup();
    perform(play, { highlightIndex: 1 });
    await user.tab();
    expect(screen.getByRole("button", { name: "Open live display window" })).toHaveFocus();
    await user.keyboard("[Space]");
    expect(fakeShell.callsOf("open_display_window")).toEqual([{}]);
    expect(cueFired()).toEqual([{ cueText: "a" }]);
  });

  it("reports nothing when the window cannot be opened", async () => {
    const user = userEvent.setup();
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    fakeShell.answer("open_display_window", () => Promise.reject("Failed to create window"));
    perform();
    await user.click(screen.getByRole("button", { name: "Open live display window" }));
    await act(async () => undefined);
    expect(fakeShell.messages).toEqual([]);
    expect(errors).not.toHaveBeenCalled();
  });
});

describe("answering request-active-cue", () => {
  const request = () => act(() => fakeShell.broadcast("request-active-cue", undefined));

  it("answers null before a cue is active, then the active cue's text", async () => {
    const user = userEvent.setup();
    perform();
    await act(async () => undefined);
    request();
    expect(cueFired()).toEqual([{ cueText: null }]);

    await user.keyboard("[Space][Space]");
    fakeShell.emitted = [];
    request();
    expect(cueFired()).toEqual([{ cueText: "a" }]);

    await user.keyboard("[Space]");
    fakeShell.emitted = [];
    request();
    expect(cueFired()).toEqual([{ cueText: "b" }]);
  });

  it("stops answering when the view goes (edit mode)", async () => {
    const { unmount } = perform(play, { highlightIndex: 2, activeIndex: 1 });
    await act(async () => undefined);
    expect(fakeShell.listenerCount("request-active-cue")).toBe(1);
    unmount();
    expect(fakeShell.listenerCount("request-active-cue")).toBe(0);
    request();
    expect(fakeShell.emitted).toEqual([]);
  });

  it("drops a subscription that arrives after the view has gone", async () => {
    const subscribed = deferred<() => void>();
    const listen = vi.spyOn(fakeShell, "listen").mockReturnValue(subscribed.promise);
    const { unmount } = perform();
    expect(listen).toHaveBeenCalledWith("request-active-cue", expect.any(Function));
    unmount();
    const stop = vi.fn();
    await act(async () => subscribed.resolve(stop));
    expect(stop).toHaveBeenCalledOnce();
  });
});

describe("a show replaced in perform mode", () => {
  it("keeps both positions and reads them from the new list, broadcasting nothing", () => {
    perform(play, { highlightIndex: 2, activeIndex: 1 });
    expect(cueDisplay()).toHaveTextContent("a");

    // Rows now: 0 divider "Prologue", 1 x, 2 divider "Finale", 3 y.
    act(() =>
      useShowStore.setState({
        show: { title: "Other", description: "", sections: [section("Prologue", ["x"]), section("Finale", ["y"])] },
      }),
    );
    expect(indices()).toEqual({ highlightIndex: 2, activeIndex: 1 });
    expect(cueDisplay()).toHaveTextContent("x");
    expect(highlightedRow()).toBeNull();
    expect(fakeShell.emitted).toEqual([]);

    act(() => useShowStore.setState({ show: { title: "", description: "", sections: [section("S", [])] } }));
    expect(cueDisplay()).toBeEmptyDOMElement();
  });
});
