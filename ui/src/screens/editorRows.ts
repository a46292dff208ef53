import type { Cue, Section } from "@/store/show";
import { keysById, walkTree, type TreePlace } from "@/lib/tree";

/**
 * The editor as one column of rows, so that only the rows in view need drawing: per section,
 * the space that parts it from the section before it in the same list, its title row, and,
 * when it shows its cues, one row per cue and the row that appends. Rows are not made up
 * front: a show of 100,000 cues has one segment per section, and a row is found from its
 * number by halving over the segments.
 */

/** A section in its place in the tree; `key` tells it apart from its siblings. */
export type SectionPlace = TreePlace<Section>;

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
  walkTree(sections, (place) => {
    const section = place.item;
    const leaf = section.sections.length === 0;
    const gap = place.index > 0;
    const size = (gap ? 1 : 0) + 1 + (leaf ? section.cues.length + 1 : 0);
    segments.push({ start: count, gap, chain: place.chain, leaf, size, id: place.path });
    count += size;
    return leaf ? null : section.sections;
  });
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
  const cues = segment.chain[segment.chain.length - 1].item.cues;
  const position = offset - 1;
  return position < cues.length ? { kind: "cue", segment, cue: cues[position], position } : { kind: "insert", segment };
}

/** The segment that holds row `index`, remembering the last one: rows are mostly asked in order. */
function segmentFinder(rows: EditorRows): (index: number) => EditorSegment {
  const { segments } = rows;
  let at = 0;
  const holds = (i: number, index: number) =>
    i < segments.length && index >= segments[i].start && index < segments[i].start + segments[i].size;
  return (index) => {
    if (!holds(at, index)) at = holds(at + 1, index) ? at + 1 : segmentIndexOf(segments, index);
    return segments[at];
  };
}

/**
 * Finds rows by number, remembering the last segment: the list asks for every row in order
 * whenever it lays the column out, and then each answer is found at once.
 */
export function rowReader(rows: EditorRows): (index: number) => EditorRow {
  const segmentAt = segmentFinder(rows);
  return (index) => rowIn(segmentAt(index), index);
}

/** What the list needs of every row each time it lays the column out: its key and its kind. */
export interface RowLayoutReader {
  /** A number that stays with its row when rows are added or removed before it. */
  keyAt(index: number): number;
  kindAt(index: number): EditorRow["kind"];
}

/**
 * Stable numbers for row keys, one set per editor: section rows are numbered by their segment's
 * id, cue rows by their cue's key, so a row keeps its number across edits and the list's sizes
 * stay with their rows. Numbers, not strings, because the list looks every row up anew each
 * time it lays out 100,000 of them.
 */
export class RowNumbers {
  private readonly segments = new Map<string, number>();
  private readonly cues = new Map<string, number>();

  segment(id: string): number {
    return RowNumbers.numberIn(this.segments, id);
  }

  cue(key: string): number {
    return RowNumbers.numberIn(this.cues, key);
  }

  private static numberIn(numbers: Map<string, number>, key: string): number {
    let n = numbers.get(key);
    if (n === undefined) {
      n = numbers.size;
      numbers.set(key, n);
    }
    return n;
  }
}

// Odd keys are cue rows; even ones the three rows of a section, told apart by the low bits.
const GAP_ROW = 0;
const TITLE_ROW = 2;
const INSERT_ROW = 4;

export function rowLayoutReader(rows: EditorRows, numbers: RowNumbers): RowLayoutReader {
  const segmentAt = segmentFinder(rows);
  // The row's place in its segment: -1 its space row, 0 its title, then its cues and the last row.
  const placeOf = (segment: EditorSegment, index: number) => index - segment.start - (segment.gap ? 1 : 0);
  return {
    keyAt(index) {
      const segment = segmentAt(index);
      const place = placeOf(segment, index);
      if (place < 0) return numbers.segment(segment.id) * 8 + GAP_ROW;
      if (place === 0) return numbers.segment(segment.id) * 8 + TITLE_ROW;
      const cues = segment.chain[segment.chain.length - 1].item.cues;
      if (place - 1 < cues.length) return numbers.cue(cueKeys(cues)[place - 1]) * 2 + 1;
      return numbers.segment(segment.id) * 8 + INSERT_ROW;
    },
    kindAt(index) {
      const segment = segmentAt(index);
      const place = placeOf(segment, index);
      if (place < 0) return "gap";
      if (place === 0) return "title";
      return place - 1 < segment.chain[segment.chain.length - 1].item.cues.length ? "cue" : "insert";
    },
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

/** A row as drawn: with its number in the column, which the list measures it by. */
export type DrawnRow = EditorRow & { index: number };

/** Tells the list the drawn height of the row element that carries `data-index`. */
export type MeasureRow = (element: Element | null) => void;

/** The level at which a row stands: 0 for the rows of a top-level section. */
export const rowDepth = (row: EditorRow) => row.segment.chain.length - 1;

const cuesOf = (segment: EditorSegment) => segment.chain[segment.chain.length - 1].item.cues;

function sameKeys(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((key, i) => key === b[i]);
}

/** The same rows in the same places, with the same keys: only texts or titles differ. */
export function sameShape(a: EditorRows, b: EditorRows): boolean {
  if (a === b) return true;
  if (a.count !== b.count || a.segments.length !== b.segments.length) return false;
  for (let i = 0; i < a.segments.length; i++) {
    const [one, other] = [a.segments[i], b.segments[i]];
    if (one.id !== other.id || one.size !== other.size) return false;
    const [cues, otherCues] = [cuesOf(one), cuesOf(other)];
    if (one.leaf && cues !== otherCues && !sameKeys(cueKeys(cues), cueKeys(otherCues))) return false;
  }
  return true;
}
