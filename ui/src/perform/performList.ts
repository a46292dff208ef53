import { walkTree } from "@/lib/tree";
import type { Cue, Section } from "@/store/show";

/** One row of the perform list; `cue` is the show's own record. */
export type PerformItem =
  | { type: "divider"; sectionPath: string }
  | { type: "cue"; cue: Cue; sectionPath: string };

const PATH_SEPARATOR = " - ";

/** Every cue of the show in show order, each section's cues under a divider naming its path. */
export function flattenSections(sections: readonly Section[]): PerformItem[] {
  const items: PerformItem[] = [];
  walkTree(sections, (place) => {
    const section = place.item;
    if (section.cues.length > 0) {
      const sectionPath = place.chain.map((at) => at.item.title).join(PATH_SEPARATOR);
      items.push({ type: "divider", sectionPath });
      for (const cue of section.cues) items.push({ type: "cue", cue, sectionPath });
    }
    return section.sections;
  });
  return items;
}

export function cuePositions(items: readonly PerformItem[]): number[] {
  const positions: number[] = [];
  items.forEach((item, position) => {
    if (item.type === "cue") positions.push(position);
  });
  return positions;
}

/** The cue text at `position`, or null when the position is none, past the end or a divider. */
export function cueTextAt(items: readonly PerformItem[], position: number): string | null {
  const item = position >= 0 ? items[position] : undefined;
  return item?.type === "cue" ? item.cue.text : null;
}

export function activeCueText(items: readonly PerformItem[], activeIndex: number): string | null {
  return cueTextAt(items, activeIndex);
}
