import { keysById } from "@/screens/recordKeys";
import type { OutlineItem } from "@/sidebar/sidebarTree";

/** An outline entry in its place; `key` tells it apart from its siblings. */
export interface OutlinePlace {
  item: OutlineItem;
  key: string;
  /** Unique in the whole outline: the keys from the top down to this entry. */
  path: string;
}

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
  const walk = (list: readonly OutlineItem[], chain: readonly OutlinePlace[], parentPath: string) => {
    const keys = keysById(list);
    list.forEach((item, i) => {
      const path = parentPath === "" ? keys[i] : `${parentPath}/${keys[i]}`;
      const own = [...chain, { item, key: keys[i], path }];
      let spaceAbove = 0;
      if (i > 0) spaceAbove = ENTRY_GAP;
      else if (chain.length > 0) spaceAbove = SUB_LIST_PADDING;
      rows.push({ chain: own, spaceAbove, spaceBelow: 0 });
      if (item.children !== null && item.children.length > 0 && open.has(path)) walk(item.children, own, path);
    });
    if (chain.length > 0 && list.length > 0) rows[rows.length - 1].spaceBelow += SUB_LIST_PADDING;
  };
  walk(items, [], "");
  return rows;
}

export const outlineDepth = (row: OutlineRow) => row.chain.length - 1;
