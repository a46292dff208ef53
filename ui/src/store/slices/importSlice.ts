import type { SliceCreator } from "@/store/types";

export type ImportStatus = "idle" | "importing" | "error";

export interface ImportSlice {
  status: ImportStatus;
  isImporting: boolean;
  phase: string | null;
  current: number;
  total: number;
  error: string | null;
  startImport(): void;
  setImportProgress(phase: string, current: number, total: number): void;
  setImportError(message: string): void;
  dismissImport(): void;
  dismissImportError(): void;
}

export const createImportSlice: SliceCreator<ImportSlice> = (set) => ({
  status: "idle",
  isImporting: false,
  phase: null,
  current: 0,
  total: 0,
  error: null,

  startImport: () =>
    set({ status: "importing", isImporting: true, phase: null, current: 0, total: 0, error: null }),

  setImportProgress: (phase, current, total) =>
    set({ status: "importing", isImporting: true, phase, current, total, error: null }),

  setImportError: (message) => set({ status: "error", isImporting: false, error: message }),

  dismissImport: () =>
    set((state) => ({
      status: state.error ? "error" : "idle",
      isImporting: false,
      phase: null,
      current: 0,
      total: 0,
    })),

  dismissImportError: () => set({ status: "idle", isImporting: false, error: null }),
});
