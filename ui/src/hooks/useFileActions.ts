import { useEffect } from "react";
import {
  confirmDiscardChanges,
  importPdfShow,
  loadShow,
  saveShow,
  saveShowAs,
} from "@/lib/commands";
import { bindKeys } from "@/lib/keys";
import { showMessageBox } from "@/platform";
import { subscribe } from "@/platform/subscribe";
import { hasChangedFields } from "@/store/openFields";
import type { ImportProgress } from "@/store/show";
import { useShowStore } from "@/store/showStore";

export const IMPORT_PROGRESS_EVENT = "ocr-import-progress";

export function errorText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure);
}

export function showError(failure: unknown): void {
  const text = errorText(failure);
  console.error(text);
  showMessageBox(text);
}

export interface FileActions {
  handleNew(): Promise<void>;
  handleSave(): Promise<void>;
  handleSaveAs(): Promise<void>;
  handleLoad(): Promise<void>;
  handleImportPdf(): Promise<void>;
}

// Each action reads the store when it runs, never the values of a render, and reports its own
// failures, so its promise always resolves.
const store = useShowStore;

// New and Open while they run (their question, then the file dialog and the load): an import
// that ends meanwhile waits for them, so it never asks over them or lands under their show.
const replacing = new Set<Promise<void>>();

function replacingShow(action: () => Promise<void>): Promise<void> {
  const running = action().finally(() => replacing.delete(running));
  replacing.add(running);
  return running;
}

async function replacementsDone(): Promise<void> {
  while (replacing.size > 0) await Promise.allSettled([...replacing]);
}

function handleNew(): Promise<void> {
  return replacingShow(async () => {
    try {
      await store.getState().newShow();
    } catch (failure) {
      showError(failure);
    }
  });
}

async function handleSaveAs(): Promise<void> {
  const { show, revision } = store.getState();
  try {
    const path = await saveShowAs(show);
    if (path !== null) store.getState().markSaved(path, revision);
  } catch (failure) {
    showError(failure);
  }
}

async function handleSave(): Promise<void> {
  const { show, filePath, revision } = store.getState();
  if (filePath === null) return handleSaveAs();
  try {
    await saveShow(show, filePath);
    store.getState().markSaved(filePath, revision);
  } catch (failure) {
    showError(failure);
  }
}

function handleLoad(): Promise<void> {
  return replacingShow(async () => {
    try {
      if (!(await confirmDiscardChanges(() => store.getState().isDirty))) return;
      const loaded = await loadShow();
      if (loaded === null) return;
      store.getState().loadShowFile(loaded.showFile, loaded.path);
    } catch (failure) {
      showError(failure);
    }
  });
}

async function handleImportPdf(): Promise<void> {
  const state = store.getState();
  if (state.status === "importing") return;
  const { isDirty, revision: asked } = state;
  state.startImport();
  try {
    if (!(await confirmDiscardChanges(isDirty))) return;
    const showFile = await importPdfShow();
    if (showFile === null) return;
    // The window stays usable while the import runs: what was edited since the question (or
    // typed into a field still open) is asked about again, and kept on a "No". A New or Open
    // started meanwhile ends first, and the show it leaves is the one asked about.
    await replacementsDone();
    if (store.getState().revision !== asked || hasChangedFields()) {
      if (!(await confirmDiscardChanges(() => store.getState().isDirty || hasChangedFields()))) return;
    }
    store.getState().setAsActiveShow(showFile.show);
  } catch (failure) {
    const text = errorText(failure);
    console.error(text);
    store.getState().setImportError(text);
  } finally {
    store.getState().dismissImport();
  }
}

export const fileActions: FileActions = { handleNew, handleSave, handleSaveAs, handleLoad, handleImportPdf };

function applyImportProgress(payload: ImportProgress): void {
  const state = store.getState();
  if (state.status === "importing") state.setImportProgress(payload.phase, payload.current, payload.total);
}

/**
 * The main window's file actions, with the Save, Save As and Open keys and the import-progress
 * listener, both registered once for as long as the page lives.
 */
export function useFileActions(): FileActions & { isImporting: boolean } {
  const isImporting = useShowStore((state) => state.isImporting);

  useEffect(() => {
    const unbind = bindKeys(window, [
      ["$mod+KeyS", () => void handleSave()],
      ["$mod+Shift+KeyS", () => void handleSaveAs()],
      ["$mod+KeyO", () => void handleLoad()],
    ]);
    const stop = subscribe<ImportProgress>(IMPORT_PROGRESS_EVENT, applyImportProgress, {
      onError: (failure) => console.error(errorText(failure)),
    });
    return () => {
      unbind();
      stop();
    };
  }, []);

  return { ...fileActions, isImporting };
}
