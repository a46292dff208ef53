import { listen, type UnlistenFn } from "@/platform";

export interface SubscribeOptions {
  /** Runs once the subscription is in place. */
  onReady?: () => void;
  /** Runs when the shell refuses the subscription; without it the failure is not reported. */
  onError?: (failure: unknown) => void;
}

/**
 * Listens to an event for the life of a view. The shell answers the subscription
 * asynchronously, so the returned stop also covers a subscription that is still on its way.
 */
export function subscribe<T = unknown>(
  event: string,
  handler: (payload: T) => void,
  { onReady, onError }: SubscribeOptions = {},
): () => void {
  let stopped = false;
  let stop: UnlistenFn | undefined;
  listen<T>(event, (received) => handler(received.payload)).then(
    (unlistenFn) => {
      if (stopped) {
        quietly(unlistenFn);
        return;
      }
      stop = unlistenFn;
      onReady?.();
    },
    (failure) => onError?.(failure),
  );
  return () => {
    stopped = true;
    if (stop) quietly(stop);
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
