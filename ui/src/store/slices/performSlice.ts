import type { SliceCreator } from "@/store/types";

export interface PerformSlice {
  highlightIndex: number;
  activeIndex: number;
  /** `cuePositions`: positions of the cue items in the flattened perform list, ascending. */
  nextHighlight(cuePositions: readonly number[]): void;
  previousHighlight(cuePositions: readonly number[]): void;
  setHighlight(position: number): void;
  fireCue(): void;
  resetCues(): void;
}

export const createPerformSlice: SliceCreator<PerformSlice> = (set) => ({
  highlightIndex: -1,
  activeIndex: -1,

  nextHighlight: (cuePositions) =>
    set((state) => {
      const next = cuePositions.find((position) => position > state.highlightIndex);
      return next === undefined ? {} : { highlightIndex: next };
    }),

  previousHighlight: (cuePositions) =>
    set((state) => {
      const earlier = cuePositions.filter((position) => position < state.highlightIndex);
      return { highlightIndex: earlier.length > 0 ? earlier[earlier.length - 1] : -1 };
    }),

  setHighlight: (position) => set({ highlightIndex: position }),
  fireCue: () => set((state) => ({ activeIndex: state.highlightIndex })),
  resetCues: () => set({ highlightIndex: -1, activeIndex: -1 }),
});
