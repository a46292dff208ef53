import { create } from "zustand";
import { createImportSlice } from "@/store/slices/importSlice";
import { createModeSlice } from "@/store/slices/modeSlice";
import { createPerformSlice } from "@/store/slices/performSlice";
import { createShowSlice } from "@/store/slices/showSlice";
import type { ShowStore } from "@/store/types";

export type { ShowStore } from "@/store/types";

export const useShowStore = create<ShowStore>()((...args) => ({
  ...createShowSlice(...args),
  ...createModeSlice(...args),
  ...createPerformSlice(...args),
  ...createImportSlice(...args),
}));
