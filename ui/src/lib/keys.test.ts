import { fireEvent } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { bindKeys, modKey } from "@/lib/keys";

let unbind: (() => void) | undefined;
afterEach(() => unbind?.());

describe("modKey", () => {
  it.each([
    { platform: "MacIntel", mod: "Meta" },
    { platform: "iPhone", mod: "Meta" },
    { platform: "iPod touch", mod: "Meta" },
    { platform: "Linux x86_64", mod: "Control" },
    { platform: "Win32", mod: "Control" },
    { platform: "", mod: "Control" },
  ])("is $mod on $platform", ({ platform, mod }) => {
    expect(modKey(platform)).toBe(mod);
  });
});

describe("bindKeys with plain keys", () => {
  const fired: string[] = [];
  afterEach(() => fired.splice(0));

  function bind() {
    unbind = bindKeys(window, [
      ["ArrowDown", () => fired.push("down")],
      ["Space", () => fired.push("space")],
      ["Escape", () => fired.push("escape")],
      ["(ArrowDown|ArrowRight)", () => fired.push("second binding")],
    ]);
  }

  it.each([
    { keys: { key: "ArrowDown", code: "ArrowDown" }, expected: ["down"] },
    { keys: { key: " ", code: "Space" }, expected: ["space"] },
    { keys: { key: "Escape", code: "Escape" }, expected: ["escape"] },
    { keys: { key: "ArrowRight", code: "ArrowRight" }, expected: ["second binding"] },
    { keys: { key: "ArrowDown", code: "ArrowDown", shiftKey: true }, expected: [] },
    { keys: { key: " ", code: "Space", ctrlKey: true }, expected: [] },
    { keys: { key: " ", code: "Space", repeat: true }, expected: [] },
  ])("$keys fires $expected", ({ keys, expected }) => {
    bind();
    const kept = fireEvent.keyDown(window, keys);
    expect(fired).toEqual(expected);
    expect(kept).toBe(expected.length === 0);
  });

  it("stops after unbinding", () => {
    bind();
    unbind?.();
    fireEvent.keyDown(window, { key: " ", code: "Space" });
    expect(fired).toEqual([]);
  });

  it("reads the platform when binding", () => {
    vi.spyOn(navigator, "platform", "get").mockReturnValue("MacIntel");
    unbind = bindKeys(window, [["$mod+KeyB", () => fired.push("mod")]]);
    fireEvent.keyDown(window, { key: "b", code: "KeyB", ctrlKey: true });
    fireEvent.keyDown(window, { key: "b", code: "KeyB", metaKey: true });
    expect(fired).toEqual(["mod"]);
  });
});
