import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Spacer } from "@/components/ui/spacer-row";
import { useVirtualRows } from "@/hooks/useVirtualRows";
import type { Section } from "@/store/show";
import {
  editorRows,
  rowLayoutReader,
  rowReader,
  RowNumbers,
  sameShape,
  type DrawnRow,
  type EditorRow,
  type EditorRows,
} from "@/screens/editorRows";
import { RevealSectionContext } from "@/screens/revealSection";
import { SectionList } from "@/screens/SectionList";

// Every row is measured once it is drawn; a guess that is right (these are the drawn heights of
// one-line rows) spares the list laying out every row after it anew.
const ESTIMATED_HEIGHT: Record<EditorRow["kind"], number> = { gap: 16, title: 28, cue: 37, insert: 25 };

/** The number of the title row of the first section with that id, if the rows hold one. */
function titleRowOf(rows: EditorRows, sectionId: string): number | null {
  const segment = rows.segments.find((s) => s.chain[s.chain.length - 1].item.id === sectionId);
  return segment ? segment.start + (segment.gap ? 1 : 0) : null;
}

export interface ShowSectionsProps {
  sections: readonly Section[];
  pendingId: string | null;
  onPendingShown: () => void;
}

/**
 * The tree of sections and cues, drawn only where the window shows it: the rows above and
 * below the drawn part are held by two spacers, and the drawn rows are set in their sections'
 * blocks and tables as they would be if the whole tree were drawn.
 */
export function ShowSections({ sections, pendingId, onPendingShown }: ShowSectionsProps) {
  const rows = useMemo(() => editorRows(sections), [sections]);

  // The list lays out every row anew whenever its key function changes; an edit that keeps the
  // rows where they were (a text, a title) keeps the rows it was laid out for, and the function.
  const reader = useMemo(() => rowReader(rows), [rows]);
  const [numbers] = useState(() => new RowNumbers());
  const fresh = useMemo(() => rowLayoutReader(rows, numbers), [rows, numbers]);
  const [laidOut, setLaidOut] = useState({ rows, layout: fresh });
  let { layout } = laidOut;
  if (laidOut.rows !== rows) {
    if (!sameShape(laidOut.rows, rows)) layout = fresh;
    setLaidOut({ rows, layout });
  }
  const getItemKey = useCallback((index: number) => layout.keyAt(index), [layout]);
  const estimateSize = useCallback((index: number) => ESTIMATED_HEIGHT[layout.kindAt(index)], [layout]);
  const { list, items, above, below, measure, virtualizer } = useVirtualRows<HTMLDivElement>({
    count: rows.count,
    estimateSize,
    getItemKey,
    scroller: "page",
  });

  // A section added far below the drawn rows (a new child after many siblings) is scrolled to
  // once the rows hold it; drawn, its title opens as one in view would.
  const revealing = useRef<string | null>(null);
  const reveal = useCallback((sectionId: string) => {
    revealing.current = sectionId;
  }, []);
  useEffect(() => {
    const sectionId = revealing.current;
    if (sectionId === null) return;
    const index = titleRowOf(rows, sectionId);
    if (index === null) return;
    revealing.current = null;
    virtualizer.scrollToIndex(index, { align: "auto" });
  }, [rows, virtualizer]);

  const drawn: DrawnRow[] = items.map((item) => ({ ...reader(item.index), index: item.index }));

  return (
    <div ref={list} data-slot="show-sections">
      <Spacer height={above} />
      <RevealSectionContext value={reveal}>
        <SectionList
          rows={drawn}
          depth={0}
          pendingId={pendingId}
          onPendingShown={onPendingShown}
          measure={measure}
        />
      </RevealSectionContext>
      <Spacer height={below} />
    </div>
  );
}
