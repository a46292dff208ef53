export interface Cue {
  id: string;
  text: string;
}

export interface Section {
  id: string;
  title: string;
  sections: Section[];
  cues: Cue[];
}

export interface Show {
  title: string;
  description: string;
  sections: Section[];
}

export interface ShowFile {
  format: string;
  version: number;
  show: Show;
}

export interface LoadedShow {
  path: string;
  showFile: ShowFile;
}

export interface ImportProgress {
  phase: string;
  current: number;
  total: number;
}

export const NEW_SCENE_TITLE = "New Scene";

export function emptyShow(): Show {
  return { title: "", description: "", sections: [] };
}

// getRandomValues rather than randomUUID: the latter exists only in secure contexts, and a
// page served from the shell's own scheme need not count as one.
export function newId(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  bytes[6] = (bytes[6] & 0x0f) | 0x40;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
  return `${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

export function createScene(): Section {
  return { id: newId(), title: NEW_SCENE_TITLE, sections: [], cues: [] };
}

export function createCue(): Cue {
  return { id: newId(), text: "" };
}

export function newShowTemplate(): Show {
  return {
    title: "New Show",
    description: "",
    sections: [
      {
        id: newId(),
        title: "Scene 1",
        sections: [],
        cues: [{ id: newId(), text: "Type your first cue here" }],
      },
    ],
  };
}

export function findSection(sections: readonly Section[], id: string): Section | undefined {
  for (const section of sections) {
    if (section.id === id) return section;
    const inside = findSection(section.sections, id);
    if (inside) return inside;
  }
  return undefined;
}
