import { emit, listen, type UnlistenFn } from "@/platform";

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

/**
 * Subscribes to a broadcast for the life of a view. The shell answers the subscription
 * asynchronously, so the returned stop also covers a subscription that is still on its way;
 * `onReady` runs once it is in place. Event-service failures are not reported anywhere.
 */
export function subscribe(event: string, handler: (payload: unknown) => void, onReady?: () => void): () => void {
  let stopped = false;
  let unlisten: UnlistenFn | undefined;
  listen(event, (received) => handler(received.payload))
    .then((stop) => {
      if (stopped) {
        quietly(stop);
        return;
      }
      unlisten = stop;
      onReady?.();
    })
    .catch(() => undefined);
  return () => {
    stopped = true;
    if (unlisten) quietly(unlisten);
  };
}

// The shell's unsubscribe may answer with a promise of its own; a failure there changes nothing.
function quietly(stop: UnlistenFn): void {
  try {
    Promise.resolve(stop() as unknown).catch(() => undefined);
  } catch {
    // nothing to undo
  }
}

/** Starts a broadcast without waiting for it; a failed broadcast changes nothing. */
export function broadcast(event: string, payload?: unknown): void {
  emit(event, payload).catch(() => undefined);
}
