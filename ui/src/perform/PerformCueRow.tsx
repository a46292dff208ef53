import { memo } from "react";
import { TableCell, TableRow } from "@/components/ui/table";
import { cn } from "@/lib/utils";
import type { PerformItem } from "@/perform/performList";

export interface PerformCueRowProps {
  item: Extract<PerformItem, { type: "cue" }>;
  position: number;
  highlighted: boolean;
  onHighlight: (position: number) => void;
  /** Told of the drawn row, so the list knows its height. */
  measure?: (row: HTMLTableRowElement | null) => void;
}

// Memoised with a stable highlight action, so a key press re-renders the two rows whose
// highlight changed and not every drawn row.
export const PerformCueRow = memo(function PerformCueRow({
  item,
  position,
  highlighted,
  onHighlight,
  measure,
}: PerformCueRowProps) {
  return (
    <TableRow
      ref={measure}
      data-index={position}
      aria-rowindex={position + 1}
      data-screen-slot="perform-cue-row"
      data-highlighted={highlighted || undefined}
      aria-selected={highlighted}
      onClick={() => onHighlight(position)}
      className={cn("cursor-pointer", highlighted ? "bg-accent text-accent-foreground hover:bg-accent" : "opacity-50")}
    >
      <TableCell className="py-3 font-mono text-sm">{item.cue.text}</TableCell>
    </TableRow>
  );
});
