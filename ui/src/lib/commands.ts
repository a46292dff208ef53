import { invoke } from "@/platform";
import type { LoadedShow, Show, ShowFile } from "@/store/show";

// The program's own commands, as the page calls them: camel-case argument keys, bare shows out,
// envelopes back.

// Discard questions on screen now. A clean show is answered at once, without a question.
let questionsOpen = 0;

export async function confirmDiscardChanges(isDirty: boolean): Promise<boolean> {
  if (!isDirty) return invoke<boolean>("confirm_discard_changes", { isDirty });
  questionsOpen += 1;
  try {
    return await invoke<boolean>("confirm_discard_changes", { isDirty });
  } finally {
    questionsOpen -= 1;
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
