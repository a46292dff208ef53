import { memo } from "react";
import { TableCell, TableRow } from "@/components/ui/table";
import { CueInsertButton, type CueInsertProps } from "@/screens/CueInsertButton";
import type { MeasureRow } from "@/screens/editorRows";

export interface CueInsertRowProps extends CueInsertProps {
  /** The row's number in the editor's column, which it is measured by. */
  index: number;
  measure: MeasureRow;
}

/** The table's last row: inserting here appends. */
export const CueInsertRow = memo(function CueInsertRow({ position, onInsert, index, measure }: CueInsertRowProps) {
  return (
    <TableRow
      ref={measure}
      data-index={index}
      aria-rowindex={position + 1}
      data-screen-slot="cue-insert-row"
      className="hover:bg-transparent"
    >
      <TableCell className="p-0">
        <div className="flex items-center">
          <div className="h-px flex-1 bg-border/50" />
          <CueInsertButton position={position} onInsert={onInsert} />
          <div className="h-px flex-1 bg-border/50" />
        </div>
      </TableCell>
    </TableRow>
  );
});
