import type { Section } from "@/store/show";

/** A leaf is its title; a section with children is the title with its children's items. Cues never show. */
export type OutlineItem = string | [title: string, children: OutlineItem[]];

export function sidebarTree(sections: readonly Section[]): OutlineItem[] {
  return sections.map((section) =>
    section.sections.length === 0 ? section.title : [section.title, sidebarTree(section.sections)],
  );
}
