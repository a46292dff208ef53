import { afterEach, describe, expect, it, vi } from "vitest";
import type * as Platform from "@/platform";
import type { KivoBridge } from "@/platform";

// Everything else runs against the fake; this file checks the real module against the global
// that the shell injects.
const platform = await vi.importActual<typeof Platform>("@/platform");

function install(overrides: Partial<KivoBridge> = {}): KivoBridge {
  const bridge: KivoBridge = {
    label: "live-display-4",
    invoke: vi.fn(async () => null),
    listen: vi.fn(async () => () => undefined),
    emit: vi.fn(async () => undefined),
    openUrl: vi.fn(async () => undefined),
    message: vi.fn(async () => undefined),
    ...overrides,
  };
  window.__KIVO__ = bridge;
  return bridge;
}

afterEach(() => {
  delete window.__KIVO__;
});

describe("currentWindowLabel", () => {
  it("reads the label the shell injected", () => {
    install();
    expect(platform.currentWindowLabel()).toBe("live-display-4");
  });

  it.each([
    { name: "no bridge", setUp: () => undefined },
    { name: "an empty label", setUp: () => install({ label: "" }) },
    { name: "a label that is no string", setUp: () => install({ label: 7 as unknown as string }) },
    {
      name: "a label that throws when read",
      setUp: () => {
        const bridge = install();
        Object.defineProperty(bridge, "label", {
          get() {
            throw new Error("gone");
          },
        });
      },
    },
  ])("gives main for $name", ({ setUp }) => {
    setUp();
    expect(platform.currentWindowLabel()).toBe("main");
  });
});

describe("invoke, listen and emit", () => {
  it("pass the command name and argument object through and give back the answer", async () => {
    const bridge = install({ invoke: vi.fn(async () => "/shows/a.kivo") });
    await expect(platform.invoke("save_show_as", { show: { title: "" } })).resolves.toBe("/shows/a.kivo");
    expect(bridge.invoke).toHaveBeenCalledWith("save_show_as", { show: { title: "" } });
  });

  it("reject with the command's failure message unchanged", async () => {
    install({ invoke: () => Promise.reject("Failed to write /x: denied") });
    await expect(platform.invoke("save_show", {})).rejects.toBe("Failed to write /x: denied");
  });

  it.each([
    { name: "invoke", call: () => platform.invoke("load_show") },
    { name: "listen", call: () => platform.listen("cue-fired", () => undefined) },
    { name: "emit", call: () => platform.emit("request-active-cue") },
    { name: "openUrl", call: () => platform.openUrl("https://example.org/") },
  ])("$name rejects outside the shell instead of throwing", async ({ call }) => {
    await expect(call()).rejects.toThrow("The kivo shell bridge is not available");
  });

  it("subscribe with the handler and give back the way to unsubscribe", async () => {
    const stop = vi.fn();
    const bridge = install({ listen: vi.fn(async () => stop) });
    const handler = vi.fn();
    const unlisten = await platform.listen("cue-fired", handler);
    expect(bridge.listen).toHaveBeenCalledWith("cue-fired", handler);
    platform.unlisten(unlisten);
    expect(stop).toHaveBeenCalledOnce();
  });

  it("emit and openUrl reach the shell", async () => {
    const bridge = install();
    await platform.emit("cue-fired", { cueText: "Hello" });
    await platform.openUrl("https://example.org/docs");
    expect(bridge.emit).toHaveBeenCalledWith("cue-fired", { cueText: "Hello" });
    expect(bridge.openUrl).toHaveBeenCalledWith("https://example.org/docs");
  });
});

describe("showMessageBox", () => {
  it("uses the shell's message box and does not wait for it", () => {
    const bridge = install({ message: vi.fn(() => new Promise<void>(() => undefined)) });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    expect(platform.showMessageBox("Failed to read /x: gone")).toBeUndefined();
    expect(bridge.message).toHaveBeenCalledWith("Failed to read /x: gone");
    expect(alert).not.toHaveBeenCalled();
  });

  it("falls back to the page's alert outside the shell", () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => undefined);
    platform.showMessageBox("Failed to read /x: gone");
    expect(alert).toHaveBeenCalledWith("Failed to read /x: gone");
  });
});
