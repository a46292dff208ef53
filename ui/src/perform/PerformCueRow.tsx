import { memo, useEffect, useRef } from "react";
import { TableCell, TableRow } from "@/components/ui/table";
import { cn } from "@/lib/utils";
import type { PerformItem } from "@/perform/performList";

export interface PerformCueRowProps {
  item: Extract<PerformItem, { type: "cue" }>;
  position: number;
  highlighted: boolean;
  onHighlight: (position: number) => void;
}

// Memoised with a stable highlight action, so a key press re-renders the two rows whose
// highlight changed and not every row of a long show.
export const PerformCueRow = memo(function PerformCueRow({ item, position, highlighted, onHighlight }: PerformCueRowProps) {
  const row = useRef<HTMLTableRowElement>(null);

  // On the next frame, so that the key's own default scrolling has happened and this one wins.
  useEffect(() => {
    if (!highlighted) return;
    const frame = requestAnimationFrame(() => row.current?.scrollIntoView({ block: "start", behavior: "instant" }));
    return () => cancelAnimationFrame(frame);
  }, [highlighted]);

  return (
    <TableRow
      ref={row}
      data-slot="perform-cue-row"
      data-highlighted={highlighted || undefined}
      aria-selected={highlighted}
      onClick={() => onHighlight(position)}
      className={cn("cursor-pointer", highlighted ? "bg-accent text-accent-foreground hover:bg-accent" : "opacity-50")}
    >
      <TableCell className="py-3 font-mono text-sm">{item.cue.text}</TableCell>
    </TableRow>
  );
});
