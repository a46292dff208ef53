import type { StateCreator } from "zustand";
import type { ImportSlice } from "@/store/slices/importSlice";
import type { ModeSlice } from "@/store/slices/modeSlice";
import type { PerformSlice } from "@/store/slices/performSlice";
import type { ShowSlice } from "@/store/slices/showSlice";

export type ShowStore = ShowSlice & ModeSlice & PerformSlice & ImportSlice;

export type SliceCreator<Slice> = StateCreator<ShowStore, [], [], Slice>;
