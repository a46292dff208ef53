import type { Cue, Section } from "@/store/show";

// Every helper rebuilds each section record along the way and shares cue records it leaves
// alone, so a show value taken earlier (say, one handed to a save) never changes.

export function renameSections(sections: readonly Section[], id: string, title: string): Section[] {
  return sections.map((section) => ({
    ...section,
    title: section.id === id ? title : section.title,
    sections: renameSections(section.sections, id, title),
  }));
}

export function removeSections(sections: readonly Section[], id: string): Section[] {
  return sections
    .filter((section) => section.id !== id)
    .map((section) => ({ ...section, sections: removeSections(section.sections, id) }));
}

export function mapCues(sections: readonly Section[], change: (cues: readonly Cue[]) => Cue[]): Section[] {
  return sections.map((section) => ({
    ...section,
    cues: change(section.cues),
    sections: mapCues(section.sections, change),
  }));
}

// A matching section receives the change and is not searched further.
export function changeMatchingSections(
  sections: readonly Section[],
  id: string,
  change: (section: Section) => Section,
): Section[] {
  return sections.map((section) =>
    section.id === id
      ? change(section)
      : { ...section, sections: changeMatchingSections(section.sections, id, change) },
  );
}
