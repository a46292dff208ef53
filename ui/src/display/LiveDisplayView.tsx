import { useEffect, useState } from "react";
import { emit, listen, type UnlistenFn } from "@/platform";
import { cueTextOf, DISPLAY_EVENTS } from "@/display/events";

/** What the audience sees: the last fired cue, large, white on black, and nothing else. */
export function LiveDisplayView() {
  const [text, setText] = useState<string | null>(null);

  useEffect(() => {
    let gone = false;
    let stop: UnlistenFn | undefined;
    // Subscribe first, then ask: the answer to the request must find the subscription in place.
    listen(DISPLAY_EVENTS.CUE_FIRED, (event) => setText(cueTextOf(event.payload)))
      .then((unlisten) => {
        if (gone) {
          unlisten();
          return;
        }
        stop = unlisten;
        return emit(DISPLAY_EVENTS.REQUEST_ACTIVE_CUE);
      })
      .catch(() => undefined);
    return () => {
      gone = true;
      stop?.();
    };
  }, []);

  return (
    <main
      data-slot="live-display"
      className="flex min-h-svh w-full items-center justify-center bg-black text-white"
    >
      {text ? (
        <p data-slot="live-display-text" className="px-16 text-center text-[3.75rem] leading-[1.625] font-bold text-white">
          {text}
        </p>
      ) : null}
    </main>
  );
}
