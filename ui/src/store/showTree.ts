import type { Cue, Section } from "@/store/show";

// Every helper builds new records only along the paths that change and hands back the very
// same list, section and cue records everywhere else: a show value taken earlier (say, one
// handed to a save) never changes, and an edit of one cue in a long show costs its path, not
// the show (screens compare records to skip what did not change).

/** `change` gives back the list it was handed when nothing in it changed. */
function mapSections(sections: readonly Section[], change: (section: Section) => Section): Section[] {
  let changed: Section[] | null = null;
  for (let i = 0; i < sections.length; i++) {
    const next = change(sections[i]);
    if (next !== sections[i]) {
      changed ??= sections.slice();
      changed[i] = next;
    }
  }
  return changed ?? (sections as Section[]);
}

function withChildren(section: Section, sections: Section[]): Section {
  return sections === section.sections ? section : { ...section, sections };
}

export function renameSections(sections: readonly Section[], id: string, title: string): Section[] {
  return mapSections(sections, (section) => {
    const renamed = withChildren(section, renameSections(section.sections, id, title));
    return section.id === id ? { ...renamed, title } : renamed;
  });
}

export function removeSections(sections: readonly Section[], id: string): Section[] {
  const kept = sections.some((section) => section.id === id) ? sections.filter((section) => section.id !== id) : sections;
  return mapSections(kept, (section) => withChildren(section, removeSections(section.sections, id)));
}

/** `change` gives back the cue list it was handed when nothing in it changed. */
export function mapCues(sections: readonly Section[], change: (cues: readonly Cue[]) => Cue[]): Section[] {
  return mapSections(sections, (section) => {
    const cues = change(section.cues);
    const inner = withChildren(section, mapCues(section.sections, change));
    return cues === section.cues ? inner : { ...inner, cues };
  });
}

/** Every cue with the id gets the text; a list without it is handed back as it was. */
export function updateCues(cues: readonly Cue[], id: string, text: string): Cue[] {
  let changed: Cue[] | null = null;
  for (let i = 0; i < cues.length; i++) {
    if (cues[i].id !== id) continue;
    changed ??= cues.slice();
    changed[i] = { ...cues[i], text };
  }
  return changed ?? (cues as Cue[]);
}

export function removeCues(cues: readonly Cue[], id: string): Cue[] {
  return cues.some((cue) => cue.id === id) ? cues.filter((cue) => cue.id !== id) : (cues as Cue[]);
}

// A matching section receives the change and is not searched further.
export function changeMatchingSections(
  sections: readonly Section[],
  id: string,
  change: (section: Section) => Section,
): Section[] {
  return mapSections(sections, (section) =>
    section.id === id ? change(section) : withChildren(section, changeMatchingSections(section.sections, id, change)),
  );
}
