import { invoke } from "@/platform";
import type { LoadedShow, Show, ShowFile } from "@/store/show";

// The program's own commands, as the page calls them: camel-case argument keys, bare shows out,
// envelopes back.

// Discard questions on screen now. A clean show is answered at once, without a question.
let questionsOpen = 0;
// Those waiting for the question on screen to be answered before they ask.
let waiting: Array<() => void> = [];

function questionAnswered(): Promise<void> {
  return new Promise((resolve) => waiting.push(resolve));
}

/**
 * Asks whether the show may be discarded, one question at a time: while another is on screen this
 * waits for its answer, and reads the dirty flag (when given as a function) only once its turn
 * has come, since the answer before it may have replaced the show.
 */
export async function confirmDiscardChanges(isDirty: boolean | (() => boolean)): Promise<boolean> {
  while (questionsOpen > 0) await questionAnswered();
  const dirty = typeof isDirty === "function" ? isDirty() : isDirty;
  if (!dirty) return invoke<boolean>("confirm_discard_changes", { isDirty: dirty });
  questionsOpen += 1;
  try {
    return await invoke<boolean>("confirm_discard_changes", { isDirty: dirty });
  } finally {
    questionsOpen -= 1;
    const woken = waiting;
    waiting = [];
    for (const wake of woken) wake();
  }
}

/** A discard question (before New, Open or Import) waits for the operator's answer. */
export function isQuestionOpen(): boolean {
  return questionsOpen > 0;
}

export function saveShow(show: Show, path: string): Promise<null> {
  return invoke<null>("save_show", { show, path });
}

export function saveShowAs(show: Show): Promise<string | null> {
  return invoke<string | null>("save_show_as", { show });
}

export function loadShow(): Promise<LoadedShow | null> {
  return invoke<LoadedShow | null>("load_show", {});
}

export function importPdfShow(): Promise<ShowFile | null> {
  return invoke<ShowFile | null>("import_pdf_show", {});
}

export function openDisplayWindow(): Promise<string> {
  return invoke<string>("open_display_window", {});
}
