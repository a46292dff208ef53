import { Monitor, Pen } from "lucide-react";
import type { MouseEvent } from "react";
import { Button } from "@/components/ui/button";
import { openDisplayWindow } from "@/lib/commands";

export interface PerformTopBarProps {
  activeCueText: string | null;
  onBackToEdit: () => void;
}

// The window's answer (its label) is not needed, and a window that fails to open is not reported.
function openDisplay(): void {
  openDisplayWindow().catch(() => undefined);
}

// A click leaves the keyboard focus where it was, as WebKit does on the Mac: a button focused by
// a click would be pressed again by every Space that fires a cue, opening a display each time.
const keepFocus = (event: MouseEvent<HTMLButtonElement>) => event.preventDefault();

export function PerformTopBar({ activeCueText, onBackToEdit }: PerformTopBarProps) {
  return (
    // The bar is black in both themes, so what stands on it takes the dark theme's colours.
    <header
      data-slot="perform-top-bar"
      className="dark flex w-full shrink-0 items-center gap-4 bg-black px-8 py-6 text-foreground"
    >
      {/* A long cue is shortened (two lines at most, then an ellipsis, a word wider than the bar
          broken), so that the buttons beside it and the list below stay in the window. */}
      <div data-slot="perform-cue-display" className="flex min-w-0 flex-1 items-center justify-center">
        {activeCueText ? (
          <p className="line-clamp-2 min-w-0 text-center text-2xl font-bold text-white wrap-anywhere">
            {activeCueText}
          </p>
        ) : null}
      </div>
      <Button
        variant="outline"
        size="sm"
        aria-label="Open live display window"
        onMouseDown={keepFocus}
        onClick={openDisplay}
      >
        <Monitor />
        Open Display
      </Button>
      <Button
        variant="outline"
        size="sm"
        aria-label="Back to edit mode"
        onMouseDown={keepFocus}
        onClick={onBackToEdit}
      >
        <Pen />
        Back to Edit
      </Button>
    </header>
  );
}
