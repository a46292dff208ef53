import { memo } from "react";
import { TableCell, TableRow } from "@/components/ui/table";

export interface PerformDividerProps {
  title: string;
  position: number;
  /** Told of the drawn row, so the list knows its height. */
  measure?: (row: HTMLTableRowElement | null) => void;
}

export const PerformDivider = memo(function PerformDivider({ title, position, measure }: PerformDividerProps) {
  return (
    <TableRow
      ref={measure}
      data-index={position}
      aria-rowindex={position + 1}
      data-screen-slot="perform-divider"
      className="border-0 hover:bg-transparent"
    >
      <TableCell colSpan={2} className="p-0">
        {/* As wide as the list's visible width and held at its left edge, so the name stays centred
            in view when long cues make the table scroll sideways. */}
        <div className="sticky left-0 flex w-[100cqw] items-center gap-3 py-2">
          <span aria-hidden="true" className="h-px flex-1 bg-border" />
          <span className="text-xs font-semibold tracking-wider text-muted-foreground uppercase">{title}</span>
          <span aria-hidden="true" className="h-px flex-1 bg-border" />
        </div>
      </TableCell>
    </TableRow>
  );
});
