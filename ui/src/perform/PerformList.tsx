import { useEffect, useEffectEvent } from "react";
import { Table, TableBody } from "@/components/ui/table";
import { SpacerRow } from "@/components/ui/spacer-row";
import { useVirtualRows } from "@/hooks/useVirtualRows";
import { PerformCueRow } from "@/perform/PerformCueRow";
import { PerformDivider } from "@/perform/PerformDivider";
import type { PerformItem } from "@/perform/performList";

export interface PerformListProps {
  items: readonly PerformItem[];
  highlightIndex: number;
  onHighlight: (position: number) => void;
}

// Every row is measured once it is drawn; a guess that is right (these are the drawn heights)
// spares the list laying out every row after it anew.
const CUE_ROW_HEIGHT = 45;
const DIVIDER_HEIGHT = 32;

/**
 * Only the rows in and near the visible part are drawn; the space of the others is kept by one
 * row above and one below them, so the list scrolls and sizes as though every row were there.
 */
export function PerformList({ items, highlightIndex, onHighlight }: PerformListProps) {
  const { list: scroller, items: drawn, above, below, measure, virtualizer } = useVirtualRows<HTMLDivElement>({
    count: items.length,
    estimateSize: (position) => (items[position]?.type === "divider" ? DIVIDER_HEIGHT : CUE_ROW_HEIGHT),
    scroller: (list) => list,
  });

  // On the next frame, so that an arrow key's own default scrolling has happened and this one
  // wins. A row that is not drawn yet is brought near first, then put exactly at the top.
  const scrollToTopSoon = useEffectEvent((position: number) => {
    if (items[position]?.type !== "cue") return undefined;
    const rowAt = () => scroller.current?.querySelector(`[data-index="${position}"]`);
    const toTop = () => rowAt()?.scrollIntoView({ block: "start", behavior: "instant" });
    return requestAnimationFrame(() => {
      if (rowAt()) toTop();
      else virtualizer.scrollToIndex(position, { align: "start", onSettled: () => requestAnimationFrame(toTop) });
    });
  });
  // Only a change of the highlight scrolls: a new show with the same highlight does not.
  useEffect(() => {
    const frame = scrollToTopSoon(highlightIndex);
    return () => {
      if (frame !== undefined) cancelAnimationFrame(frame);
    };
  }, [highlightIndex]);

  return (
    // A size container: its visible width is what the dividers' names are centred in.
    <div ref={scroller} data-slot="perform-list" className="@container scrollbar-classic min-h-0 flex-1 overflow-y-auto">
      <Table aria-label="Cues" aria-rowcount={items.length}>
        <TableBody>
          <SpacerRow height={above} />
          {drawn.map(({ index: position }) => {
            const item = items[position];
            return item.type === "divider" ? (
              <PerformDivider key={position} title={item.sectionPath} position={position} measure={measure} />
            ) : (
              <PerformCueRow
                key={position}
                item={item}
                position={position}
                highlighted={position === highlightIndex}
                onHighlight={onHighlight}
                measure={measure}
              />
            );
          })}
          <SpacerRow height={below} />
        </TableBody>
      </Table>
    </div>
  );
}
