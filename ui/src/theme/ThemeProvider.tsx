import { useLayoutEffect, useState, type ReactNode } from "react";

export interface ThemeProviderProps {
  defaultTheme: string;
  storageKey: string;
  children: ReactNode;
}

function storedTheme(storageKey: string, defaultTheme: string): string {
  try {
    const value = localStorage.getItem(storageKey);
    return value ? value : defaultTheme;
  } catch {
    return defaultTheme;
  }
}

// Read once at start and never written; the operating system's later colour changes are not followed.
export function ThemeProvider({ defaultTheme, storageKey, children }: ThemeProviderProps) {
  const [theme] = useState(() => storedTheme(storageKey, defaultTheme));

  // Before the first paint, so a dark show never flashes light.
  useLayoutEffect(() => {
    const root = document.documentElement;
    root.classList.remove("light", "dark");
    if (theme === "system") {
      root.classList.add(window.matchMedia("(prefers-color-scheme: dark)").matches ? "dark" : "light");
    } else {
      // A stored value that is no valid class name (it holds a space) leaves the light palette.
      try {
        root.classList.add(theme);
      } catch {
        // nothing to apply
      }
    }
  }, [theme]);

  return <>{children}</>;
}
