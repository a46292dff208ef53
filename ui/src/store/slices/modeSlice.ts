import type { SliceCreator } from "@/store/types";

export type Mode = "edit" | "perform";

export interface ModeSlice {
  mode: Mode;
  setMode(mode: Mode): void;
}

export const createModeSlice: SliceCreator<ModeSlice> = (set) => ({
  mode: "edit",
  setMode: (mode) => set({ mode }),
});
