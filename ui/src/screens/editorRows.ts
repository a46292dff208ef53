import type { Cue, Section } from "@/store/show";
import { keysById } from "@/screens/keys";

/**
 * The editor as one column of rows, so that only the rows in view need drawing: per section,
 * the space that parts it from the section before it in the same list, its title row, and,
 * when it shows its cues, one row per cue and the row that appends. Rows are not made up
 * front: a show of 100,000 cues has one segment per section, and a row is found from its
 * number by halving over the segments.
 */

/** A section in its place in the tree; `key` tells it apart from its siblings. */
export interface SectionPlace {
  section: Section;
  key: string;
}

export interface EditorSegment {
  /** Number of the segment's first row. */
  start: number;
  /** Whether a space row parts it from the section before it. */
  gap: boolean;
  /** The sections from the top level down to this one. */
  chain: readonly SectionPlace[];
  /** Shows its cue table (it has no child sections). */
  leaf: boolean;
  /** The segment's own rows: the space, the title and the cue table's rows. */
  size: number;
  /** Unique among all segments. */
  id: string;
}

export type EditorRow =
  | { kind: "gap"; segment: EditorSegment }
  | { kind: "title"; segment: EditorSegment }
  | { kind: "cue"; segment: EditorSegment; cue: Cue; position: number }
  | { kind: "insert"; segment: EditorSegment };

export interface EditorRows {
  segments: readonly EditorSegment[];
  count: number;
}

export function editorRows(sections: readonly Section[]): EditorRows {
  const segments: EditorSegment[] = [];
  let count = 0;
  const walk = (list: readonly Section[], chain: readonly SectionPlace[], parentId: string) => {
    const keys = keysById(list);
    list.forEach((section, i) => {
      const own = [...chain, { section, key: keys[i] }];
      const leaf = section.sections.length === 0;
      const gap = i > 0;
      const size = (gap ? 1 : 0) + 1 + (leaf ? section.cues.length + 1 : 0);
      const id = parentId === "" ? keys[i] : `${parentId}/${keys[i]}`;
      segments.push({ start: count, gap, chain: own, leaf, size, id });
      count += size;
      if (!leaf) walk(section.sections, own, id);
    });
  };
  walk(sections, [], "");
  return { segments, count };
}

function segmentIndexOf(segments: readonly EditorSegment[], index: number): number {
  let low = 0;
  let high = segments.length - 1;
  while (low < high) {
    const middle = (low + high + 1) >>> 1;
    if (segments[middle].start <= index) low = middle;
    else high = middle - 1;
  }
  return low;
}

function rowIn(segment: EditorSegment, index: number): EditorRow {
  let offset = index - segment.start;
  if (segment.gap) {
    if (offset === 0) return { kind: "gap", segment };
    offset -= 1;
  }
  if (offset === 0) return { kind: "title", segment };
  const cues = segment.chain[segment.chain.length - 1].section.cues;
  const position = offset - 1;
  return position < cues.length ? { kind: "cue", segment, cue: cues[position], position } : { kind: "insert", segment };
}

export function editorRowAt(rows: EditorRows, index: number): EditorRow {
  return rowIn(rows.segments[segmentIndexOf(rows.segments, index)], index);
}

/**
 * Finds rows by number like `editorRowAt`, but remembers the last segment: the list asks for
 * every row in order whenever it lays the column out, and then each answer is found at once.
 */
export function rowReader(rows: EditorRows): (index: number) => EditorRow {
  const { segments } = rows;
  let at = 0;
  const holds = (i: number, index: number) =>
    i < segments.length && index >= segments[i].start && index < segments[i].start + segments[i].size;
  return (index) => {
    if (!holds(at, index)) at = holds(at + 1, index) ? at + 1 : segmentIndexOf(segments, index);
    return rowIn(segments[at], index);
  };
}

const cueKeyLists = new WeakMap<readonly Cue[], string[]>();

/** React keys of a section's cues, made once per cue list. */
export function cueKeys(cues: readonly Cue[]): string[] {
  let keys = cueKeyLists.get(cues);
  if (!keys) {
    keys = keysById(cues);
    cueKeyLists.set(cues, keys);
  }
  return keys;
}

/** A key that stays with its row when rows are added or removed before it. */
export function editorRowKey(row: EditorRow): string {
  switch (row.kind) {
    case "gap":
      return `${row.segment.id}:gap`;
    case "title":
      return row.segment.id;
    case "cue":
      return `${row.segment.id}:cue:${cueKeys(row.segment.chain[row.segment.chain.length - 1].section.cues)[row.position]}`;
    case "insert":
      return `${row.segment.id}:insert`;
  }
}

/** The section whose title, cue or insert row this is. */
export function rowSection(row: EditorRow): Section {
  return row.segment.chain[row.segment.chain.length - 1].section;
}

/** A row as drawn: with its number in the column, which the list measures it by. */
export type DrawnRow = EditorRow & { index: number };

/** Tells the list the drawn height of the row element that carries `data-index`. */
export type MeasureRow = (element: Element | null) => void;

/** The level at which a row stands: 0 for the rows of a top-level section. */
export const rowDepth = (row: EditorRow) => row.segment.chain.length - 1;

/** The same rows in the same places: only texts or titles differ. */
export function sameShape(a: EditorRows, b: EditorRows): boolean {
  if (a === b) return true;
  if (a.count !== b.count || a.segments.length !== b.segments.length) return false;
  for (let i = 0; i < a.segments.length; i++) {
    if (a.segments[i].id !== b.segments[i].id || a.segments[i].size !== b.segments[i].size) return false;
  }
  return true;
}
