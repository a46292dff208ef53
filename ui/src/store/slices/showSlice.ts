import { confirmDiscardChanges } from "@/lib/commands";
import {
  createCue,
  createScene,
  emptyShow,
  findSection,
  newShowTemplate,
  type Show,
  type ShowFile,
} from "@/store/show";
import {
  changeMatchingSections,
  mapCues,
  removeCues,
  removeSections,
  renameSections,
  updateCues,
} from "@/store/showTree";
import type { ShowStore, SliceCreator } from "@/store/types";

export interface ShowSlice {
  show: Show;
  isDirty: boolean;
  filePath: string | null;
  initialized: boolean;
  /** Counts every change of `show`: edits and replacements alike. */
  revision: number;
  /** The `revision` at which the current show replaced the one before (New, Open, Import). */
  documentRevision: number;

  setInitialized(): void;
  newShow(): Promise<void>;
  renameShow(title: string): void;
  updateDescription(text: string): void;
  renameSection(sectionId: string, title: string): void;
  removeSection(sectionId: string): void;
  addScene(): string;
  addChildScene(parentId: string): string | null;
  addCue(sectionId: string, index: number): string | null;
  updateCue(cueId: string, text: string): void;
  removeCue(cueId: string): void;
  setAsActiveShow(show: Show): void;
  loadShowFile(showFile: ShowFile, path: string): void;
  /**
   * After a save of the show as it stood at `savedRevision` (default: now). An edit made while
   * the save was pending keeps the show dirty; a show replaced meanwhile is left alone, so it
   * never takes over the path of the file that held its predecessor.
   */
  markSaved(path: string, savedRevision?: number): void;
}

export const initialShowState = {
  show: emptyShow(),
  isDirty: false,
  filePath: null,
  initialized: false,
  revision: 0,
  documentRevision: 0,
} satisfies Partial<ShowSlice>;

export const createShowSlice: SliceCreator<ShowSlice> = (set, get) => {
  const edit = (change: (show: Show) => Show) =>
    set((state) => ({ show: change(state.show), isDirty: true, revision: state.revision + 1 }));

  const replace = (show: Show, filePath: string | null) =>
    set((state) => ({
      show,
      filePath,
      isDirty: false,
      revision: state.revision + 1,
      documentRevision: state.revision + 1,
    }));

  return {
    ...initialShowState,

    setInitialized: () => set({ initialized: true }),

    newShow: async () => {
      if (await confirmDiscardChanges(() => get().isDirty)) replace(newShowTemplate(), null);
    },

    renameShow: (title) => edit((show) => ({ ...show, title })),

    updateDescription: (text) => edit((show) => ({ ...show, description: text })),

    renameSection: (sectionId, title) =>
      edit((show) => ({ ...show, sections: renameSections(show.sections, sectionId, title) })),

    removeSection: (sectionId) =>
      edit((show) => ({ ...show, sections: removeSections(show.sections, sectionId) })),

    addScene: () => {
      const scene = createScene();
      edit((show) => ({ ...show, sections: [...show.sections, scene] }));
      return scene.id;
    },

    addChildScene: (parentId) => {
      const parent = findSection(get().show.sections, parentId);
      if (!parent || parent.cues.length > 0) return null;
      const scene = createScene();
      edit((show) => ({
        ...show,
        sections: changeMatchingSections(show.sections, parentId, (section) => ({
          ...section,
          sections: [...section.sections, scene],
        })),
      }));
      return scene.id;
    },

    addCue: (sectionId, index) => {
      if (!findSection(get().show.sections, sectionId)) return null;
      const cue = createCue();
      edit((show) => ({
        ...show,
        sections: changeMatchingSections(show.sections, sectionId, (section) => {
          const at = Math.max(0, Math.min(index, section.cues.length));
          return { ...section, cues: [...section.cues.slice(0, at), cue, ...section.cues.slice(at)] };
        }),
      }));
      return cue.id;
    },

    updateCue: (cueId, text) =>
      edit((show) => ({
        ...show,
        sections: mapCues(show.sections, (cues) => updateCues(cues, cueId, text)),
      })),

    removeCue: (cueId) =>
      edit((show) => ({
        ...show,
        sections: mapCues(show.sections, (cues) => removeCues(cues, cueId)),
      })),

    setAsActiveShow: (show) => replace(show, null),

    loadShowFile: (showFile, path) => replace(showFile.show, path),

    markSaved: (path, savedRevision) =>
      set((state: ShowStore) => {
        const saved = savedRevision ?? state.revision;
        if (saved < state.documentRevision) return {};
        return { filePath: path, isDirty: saved !== state.revision };
      }),
  };
};
