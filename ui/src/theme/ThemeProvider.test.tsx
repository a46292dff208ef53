import { render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ThemeProvider } from "@/theme/ThemeProvider";

function prefersDark(dark: boolean) {
  vi.stubGlobal(
    "matchMedia",
    vi.fn((query: string) => ({ matches: dark && query === "(prefers-color-scheme: dark)", media: query })),
  );
}

const rootClasses = () => [...document.documentElement.classList];

describe("ThemeProvider", () => {
  it.each([
    { stored: null, prefersDarkScheme: false, classes: ["dark"] },
    { stored: "", prefersDarkScheme: false, classes: ["dark"] },
    { stored: "dark", prefersDarkScheme: false, classes: ["dark"] },
    { stored: "light", prefersDarkScheme: true, classes: ["light"] },
    { stored: "system", prefersDarkScheme: true, classes: ["dark"] },
    { stored: "system", prefersDarkScheme: false, classes: ["light"] },
    { stored: "sepia", prefersDarkScheme: true, classes: ["sepia"] },
    { stored: "high contrast", prefersDarkScheme: true, classes: [] },
  ])("stored $stored (prefers dark: $prefersDarkScheme) puts $classes on the root", ({ stored, prefersDarkScheme, classes }) => {
    prefersDark(prefersDarkScheme);
    if (stored !== null) localStorage.setItem("theme", stored);
    document.documentElement.classList.add("light", "dark");

    render(
      <ThemeProvider defaultTheme="dark" storageKey="theme">
        <p>content</p>
      </ThemeProvider>,
    );
    expect(rootClasses()).toEqual(classes);
    expect(screen.getByText("content")).toBeInTheDocument();
  });

  it("never writes the theme key and does not follow later changes", () => {
    prefersDark(false);
    localStorage.setItem("theme", "system");
    const setItem = vi.spyOn(Storage.prototype, "setItem");
    const { rerender } = render(<ThemeProvider defaultTheme="dark" storageKey="theme">a</ThemeProvider>);
    prefersDark(true);
    localStorage.removeItem("theme");
    rerender(<ThemeProvider defaultTheme="dark" storageKey="theme">b</ThemeProvider>);
    expect(rootClasses()).toEqual(["light"]);
    expect(setItem).not.toHaveBeenCalled();
  });
});
