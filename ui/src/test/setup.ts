import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach, vi } from "vitest";
import { fakeShell } from "@/test/fakePlatform";
import { layOutLists, resetWindowScroll } from "@/test/layout";
import { useShowStore } from "@/store/showStore";

// jsdom lays nothing out; the popup positioning of tooltips only needs the observer to exist.
class NoLayoutResizeObserver {
  observe() {}
  unobserve() {}
  disconnect() {}
}
globalThis.ResizeObserver ??= NoLayoutResizeObserver;
layOutLists();

vi.mock("@/platform", async (importActual) => {
  const { createFakePlatform } = await import("@/test/fakePlatform");
  return createFakePlatform(await importActual());
});

afterEach(async () => {
  cleanup();
  // A field open at the end commits as it goes (on the next microtask): into this test's store.
  await Promise.resolve();
  resetWindowScroll();
  fakeShell.reset();
  useShowStore.setState(useShowStore.getInitialState(), true);
  localStorage.clear();
  document.documentElement.className = "";
});
