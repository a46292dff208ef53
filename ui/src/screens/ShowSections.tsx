import { useWindowVirtualizer } from "@tanstack/react-virtual";
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import type { Section } from "@/store/show";
import {
  editorRows,
  rowLayoutReader,
  rowReader,
  RowNumbers,
  sameShape,
  type DrawnRow,
  type EditorRow,
} from "@/screens/editorRows";
import { SectionList } from "@/screens/SectionList";

// Every row is measured once it is drawn; a guess that is right (these are the drawn heights of
// one-line rows) spares the list laying out every row after it anew.
const ESTIMATED_HEIGHT: Record<EditorRow["kind"], number> = { gap: 16, title: 28, cue: 37, insert: 25 };
// Rows drawn beyond each edge of the window, so that Tab and the wheel find the next rows drawn.
const OVERSCAN = 12;

/** The element's distance from the top of the page, wherever the page is scrolled. */
function pageTop(element: HTMLElement | null): number {
  let top = 0;
  for (let at: HTMLElement | null = element; at; at = at.offsetParent as HTMLElement | null) top += at.offsetTop;
  return top;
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
  const list = useRef<HTMLDivElement>(null);
  // Where the column starts in the page: the header above it grows and shrinks with its texts.
  const [margin, setMargin] = useState(0);
  useLayoutEffect(() => {
    const top = pageTop(list.current);
    if (Math.abs(top - margin) >= 1) setMargin(top);
  });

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
  const virtualizer = useWindowVirtualizer({
    count: rows.count,
    estimateSize,
    getItemKey,
    overscan: OVERSCAN,
    scrollMargin: margin,
    // React 19 refuses a synchronous flush from inside its own effects, where the first
    // measurements arrive; the overscan covers the frame that a deferred render takes.
    useFlushSync: false,
  });

  const items = virtualizer.getVirtualItems();
  const drawn: DrawnRow[] = items.map((item) => ({ ...reader(item.index), index: item.index }));
  const above = items.length > 0 ? items[0].start - margin : 0;
  const below = items.length > 0 ? virtualizer.getTotalSize() - (items[items.length - 1].end - margin) : 0;

  return (
    <div ref={list} data-slot="show-sections">
      {above > 0 ? <div data-spacer aria-hidden="true" style={{ height: above }} /> : null}
      <SectionList
        rows={drawn}
        depth={0}
        pendingId={pendingId}
        onPendingShown={onPendingShown}
        measure={virtualizer.measureElement}
      />
      {below > 0 ? <div data-spacer aria-hidden="true" style={{ height: below }} /> : null}
    </div>
  );
}
