import type { ReactNode } from "react";
import { rowDepth, type DrawnRow, type MeasureRow } from "@/screens/editorRows";
import { SectionEditor } from "@/screens/SectionEditor";

export interface SectionListProps {
  /** The drawn rows of this list's sections, in order. */
  rows: readonly DrawnRow[];
  /** The level of the list's sections: 0 at the top. */
  depth: number;
  pendingId: string | null;
  /** The pending section has been shown, so it opens no more. */
  onPendingShown: () => void;
  measure: MeasureRow;
}

/** One block per section that has rows drawn, each parted from the one before by a space row. */
export function SectionList({ rows, depth, pendingId, onPendingShown, measure }: SectionListProps) {
  const parts: ReactNode[] = [];
  const isOwnGap = (row: DrawnRow) => row.kind === "gap" && rowDepth(row) === depth;
  let i = 0;
  while (i < rows.length) {
    const row = rows[i];
    const place = row.segment.chain[depth];
    if (isOwnGap(row)) {
      parts.push(
        <div key={`${place.key} gap`} ref={measure} data-index={row.index} aria-hidden="true" className="h-4" />,
      );
      i += 1;
      continue;
    }
    let end = i + 1;
    while (end < rows.length && rows[end].segment.chain[depth] === place && !isOwnGap(rows[end])) end += 1;
    parts.push(
      <SectionEditor
        key={place.key}
        section={place.item}
        startEditing={place.item.id === pendingId}
        onShown={onPendingShown}
        rows={rows.slice(i, end)}
        depth={depth}
        measure={measure}
      />,
    );
    i = end;
  }
  return (
    <div data-slot="section-list" className="flex flex-col">
      {parts}
    </div>
  );
}
