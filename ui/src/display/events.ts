import { emit } from "@/platform";

// The two broadcasts between the main window and the display windows; the shell relays them to
// every window and never handles them itself.
export const DISPLAY_EVENTS = {
  CUE_FIRED: "cue-fired",
  REQUEST_ACTIVE_CUE: "request-active-cue",
} as const;

/** The fired cue's text; null or "" blanks every display. */
export interface CueFiredPayload {
  cueText: string | null;
}

/** Reads a payload from another window defensively: anything but a string shows nothing. */
export function cueTextOf(payload: unknown): string | null {
  if (typeof payload !== "object" || payload === null) return null;
  const text = (payload as { cueText?: unknown }).cueText;
  return typeof text === "string" ? text : null;
}

/** Starts a broadcast without waiting for it; a failed broadcast changes nothing. */
export function broadcast(event: string, payload?: unknown): void {
  emit(event, payload).catch(() => undefined);
}
