import { TableCell, TableRow } from "@/components/ui/table";
import { CueInsertButton, type CueInsertProps } from "@/screens/CueInsertButton";

/** The table's last row: inserting here appends. */
export function CueInsertRow({ position, onInsert }: CueInsertProps) {
  return (
    <TableRow data-slot="cue-insert-row" className="hover:bg-transparent">
      <TableCell className="p-0">
        <div className="flex items-center">
          <div className="h-px flex-1 bg-border/50" />
          <CueInsertButton position={position} onInsert={onInsert} />
          <div className="h-px flex-1 bg-border/50" />
        </div>
      </TableCell>
    </TableRow>
  );
}
