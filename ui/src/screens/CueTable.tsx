import { useCallback, useState } from "react";
import { Table, TableBody } from "@/components/ui/table";
import type { Section } from "@/store/show";
import { useShowStore } from "@/store/showStore";
import { CueInsertRow } from "@/screens/CueInsertRow";
import { CueRow } from "@/screens/CueRow";
import { cueKeys, type DrawnRow, type MeasureRow } from "@/screens/editorRows";

export interface CueTableProps {
  section: Section;
  /** The table's drawn rows: cue rows and the last row that appends. */
  rows: readonly DrawnRow[];
  measure: MeasureRow;
}

export function CueTable({ section, rows, measure }: CueTableProps) {
  const addCue = useShowStore((state) => state.addCue);
  const [pendingId, setPendingId] = useState<string | null>(null);
  const sectionId = section.id;
  // Stable, so that the memoised rows skip a render when their own cue did not change.
  const insert = useCallback(
    (position: number) => {
      const id = addCue(sectionId, position);
      if (id !== null) setPendingId(id);
    },
    [addCue, sectionId],
  );
  const clearPending = useCallback(() => setPendingId(null), []);
  const keys = cueKeys(section.cues);
  return (
    <Table aria-label={`Cues of ${section.title}`} aria-rowcount={section.cues.length + 1}>
      <TableBody>
        {rows.map((row) => {
          if (row.kind === "cue") {
            return (
              <CueRow
                key={keys[row.position]}
                cue={row.cue}
                position={row.position}
                index={row.index}
                startEditing={row.cue.id === pendingId}
                onShown={clearPending}
                onInsert={insert}
                measure={measure}
              />
            );
          }
          return row.kind === "insert" ? (
            <CueInsertRow
              key=" insert"
              position={section.cues.length}
              onInsert={insert}
              index={row.index}
              measure={measure}
            />
          ) : null;
        })}
      </TableBody>
    </Table>
  );
}
