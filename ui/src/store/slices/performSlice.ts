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

/** How many of the ascending `positions` are at most `position`, found by halving. */
function countUpTo(positions: readonly number[], position: number): number {
  let low = 0;
  let high = positions.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (positions[middle] <= position) low = middle + 1;
    else high = middle;
  }
  return low;
}

export const createPerformSlice: SliceCreator<PerformSlice> = (set) => ({
  highlightIndex: -1,
  activeIndex: -1,

  nextHighlight: (cuePositions) =>
    set((state) => {
      const next = countUpTo(cuePositions, state.highlightIndex);
      return next === cuePositions.length ? {} : { highlightIndex: cuePositions[next] };
    }),

  previousHighlight: (cuePositions) =>
    set((state) => {
      const earlier = countUpTo(cuePositions, state.highlightIndex - 1);
      return { highlightIndex: earlier > 0 ? cuePositions[earlier - 1] : -1 };
    }),

  setHighlight: (position) => set({ highlightIndex: position }),
  fireCue: () => set((state) => ({ activeIndex: state.highlightIndex })),
  resetCues: () => set({ highlightIndex: -1, activeIndex: -1 }),
});
