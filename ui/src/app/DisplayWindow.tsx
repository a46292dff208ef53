import { LiveDisplayView } from "@/display/LiveDisplayView";
import { ThemeProvider } from "@/theme/ThemeProvider";

/** The whole page of a display window: the fired cue's text and nothing else. */
export function DisplayWindow() {
  return (
    <ThemeProvider defaultTheme="dark" storageKey="theme">
      <LiveDisplayView />
    </ThemeProvider>
  );
}
