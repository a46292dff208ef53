import type { Section } from "@/store/show";

/**
 * A section without children is a leaf (children null); one with children carries their items.
 * Cues never show. The id only keeps each entry's open state with its own section.
 */
export interface OutlineItem {
  id: string;
  title: string;
  children: OutlineItem[] | null;
}

export function sidebarTree(sections: readonly Section[]): OutlineItem[] {
  return sections.map((section) => ({
    id: section.id,
    title: section.title,
    children: section.sections.length === 0 ? null : sidebarTree(section.sections),
  }));
}
