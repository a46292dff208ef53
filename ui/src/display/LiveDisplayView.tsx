import { useEffect, useState } from "react";
import { flushSync } from "react-dom";
import { broadcast, cueTextOf, DISPLAY_EVENTS } from "@/display/events";
import { subscribe } from "@/platform/subscribe";

/** What the audience sees: the last fired cue, large, white on black, and nothing else. */
export function LiveDisplayView() {
  const [text, setText] = useState<string | null>(null);

  // Ask for the active cue only once the subscription is in place, or the answer could pass by.
  useEffect(
    () =>
      subscribe(
        DISPLAY_EVENTS.CUE_FIRED,
        // Committed within the event's own task, so the next frame already shows the cue.
        (payload) => flushSync(() => setText(cueTextOf(payload))),
        { onReady: () => broadcast(DISPLAY_EVENTS.REQUEST_ACTIVE_CUE) },
      ),
    [],
  );

  return (
    <main data-slot="live-display" className="flex min-h-svh w-full items-center justify-center bg-black text-white">
      {text ? (
        <p
          data-slot="live-display-text"
          // A word wider than the window is broken where it must be, so that all of it is on screen.
          className="min-w-0 px-16 text-center text-[3.75rem] leading-[1.625] font-bold text-white wrap-anywhere"
        >
          {text}
        </p>
      ) : null}
    </main>
  );
}
