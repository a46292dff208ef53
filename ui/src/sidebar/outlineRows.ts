import { walkTree, type TreePlace } from "@/lib/tree";
import type { OutlineItem } from "@/sidebar/sidebarTree";

/** An outline entry in its place; `key` tells it apart from its siblings. */
export type OutlinePlace = TreePlace<OutlineItem>;

/**
 * One shown entry of the outline: the entries of the top level and those inside open entries,
 * in order. The space between entries belongs to the rows, so that a row's measured height is
 * all the room it takes: the gap to the sibling before it, or the padding that opens a sub-list,
 * above; the padding of every sub-list that it closes, below.
 */
export interface OutlineRow {
  chain: readonly OutlinePlace[];
  spaceAbove: number;
  spaceBelow: number;
}

// The menus' gap-1 between entries and the sub-lists' py-0.5, in px.
const ENTRY_GAP = 4;
const SUB_LIST_PADDING = 2;

export function outlineRows(items: readonly OutlineItem[], open: ReadonlySet<string>): OutlineRow[] {
  const rows: OutlineRow[] = [];
  walkTree(items, (place) => {
    let spaceAbove = 0;
    if (place.index > 0) spaceAbove = ENTRY_GAP;
    else if (place.chain.length > 1) spaceAbove = SUB_LIST_PADDING;
    rows.push({ chain: place.chain, spaceAbove, spaceBelow: 0 });
    return open.has(place.path) ? place.item.children : null;
  });
  // A row closes the sub-lists from its own level up to the next row's (to the top, at the end).
  rows.forEach((row, i) => {
    const next = i + 1 < rows.length ? outlineDepth(rows[i + 1]) : 0;
    row.spaceBelow = Math.max(0, outlineDepth(row) - next) * SUB_LIST_PADDING;
  });
  return rows;
}

export const outlineDepth = (row: OutlineRow) => row.chain.length - 1;
