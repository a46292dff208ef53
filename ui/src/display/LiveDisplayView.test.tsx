import { act, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { LiveDisplayView } from "@/display/LiveDisplayView";
import { deferred, fakeShell } from "@/test/fakePlatform";

const requests = () => fakeShell.emitted.filter((event) => event.event === "request-active-cue");
const shownText = () => document.querySelector('[data-slot="live-display-text"]');
const fire = (payload: unknown) => act(() => fakeShell.broadcast("cue-fired", payload));

async function startDisplay() {
  const view = render(<LiveDisplayView />);
  await act(async () => undefined);
  return view;
}

describe("LiveDisplayView", () => {
  it("asks for the active cue once, only after its subscription is in place", async () => {
    const subscribed = deferred<() => void>();
    const listen = vi.spyOn(fakeShell, "listen").mockReturnValue(subscribed.promise);
    render(<LiveDisplayView />);
    expect(listen).toHaveBeenCalledWith("cue-fired", expect.any(Function));
    await act(async () => undefined);
    expect(requests()).toEqual([]);

    await act(async () => subscribed.resolve(() => undefined));
    expect(requests()).toEqual([{ event: "request-active-cue", payload: undefined }]);
  });

  it("starts with nothing inside", async () => {
    const { container } = await startDisplay();
    const block = container.querySelector('[data-slot="live-display"]');
    expect(block).toBeEmptyDOMElement();
  });

  it("shows a fired cue's text as a paragraph", async () => {
    await startDisplay();
    fire({ cueText: "To be, or not to be" });
    expect(shownText()).toHaveTextContent("To be, or not to be");
    expect(shownText()?.tagName).toBe("P");
  });

  it.each([
    ["an empty string", { cueText: "" }],
    ["null", { cueText: null }],
    ["no payload", undefined],
    ["a payload that is not text", { cueText: 42 }],
  ])("goes black on %s", async (_name, payload) => {
    const { container } = await startDisplay();
    fire({ cueText: "Exit, pursued by a bear" });
    fire(payload);
    expect(container.querySelector('[data-slot="live-display"]')).toBeEmptyDOMElement();
  });

  // The audience sees a cue one frame sooner when the text is in the DOM before the event's task
  // ends, instead of in a render that React schedules as a task of its own.
  it("has the text in the DOM the moment the event arrives", async () => {
    await startDisplay();
    const reactGlobals = globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean };
    const actEnvironment = reactGlobals.IS_REACT_ACT_ENVIRONMENT;
    reactGlobals.IS_REACT_ACT_ENVIRONMENT = false;
    try {
      fakeShell.broadcast("cue-fired", { cueText: "Enter Hamlet" });
      expect(shownText()).toHaveTextContent("Enter Hamlet");
      fakeShell.broadcast("cue-fired", { cueText: null });
      expect(shownText()).toBeNull();
    } finally {
      reactGlobals.IS_REACT_ACT_ENVIRONMENT = actEnvironment;
    }
  });

  it("shows whatever came last, whoever asked", async () => {
    await startDisplay();
    fire({ cueText: "one" });
    fire({ cueText: "two" });
    expect(shownText()).toHaveTextContent(/^two$/);
  });

  it("unsubscribes when it goes", async () => {
    const { unmount } = await startDisplay();
    expect(fakeShell.listenerCount("cue-fired")).toBe(1);
    unmount();
    expect(fakeShell.listenerCount("cue-fired")).toBe(0);
  });

  it("sends no request when it went before the subscription was in place", async () => {
    const subscribed = deferred<() => void>();
    vi.spyOn(fakeShell, "listen").mockReturnValue(subscribed.promise);
    const { unmount } = render(<LiveDisplayView />);
    unmount();
    const stop = vi.fn();
    await act(async () => subscribed.resolve(stop));
    expect(stop).toHaveBeenCalledOnce();
    expect(requests()).toEqual([]);
  });

  // A rejection left unhandled here fails the whole run.
  it("goes quietly when the shell fails to unsubscribe", async () => {
    const stop = vi.fn(() => Promise.reject("window is closing") as unknown as void);
    vi.spyOn(fakeShell, "listen").mockResolvedValue(stop);
    const { unmount } = await startDisplay();
    unmount();
    await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
    expect(stop).toHaveBeenCalledOnce();
  });

  it("stays black when the event service fails", async () => {
    vi.spyOn(fakeShell, "listen").mockRejectedValue("event service unavailable");
    const { container } = await startDisplay();
    expect(requests()).toEqual([]);
    expect(container.querySelector('[data-slot="live-display"]')).toBeEmptyDOMElement();
  });
});
