import { useEffect, useEffectEvent, useMemo } from "react";
import { broadcast, DISPLAY_EVENTS, type CueFiredPayload } from "@/display/events";
import { bindKeys } from "@/lib/keys";
import { PerformList } from "@/perform/PerformList";
import { PerformTopBar } from "@/perform/PerformTopBar";
import { activeCueText, cuePositions, cueTextAt, flattenSections, type PerformItem } from "@/perform/performList";
import { subscribe } from "@/platform/subscribe";
import { useShowStore } from "@/store/showStore";

function broadcastCue(cueText: string | null): void {
  const payload: CueFiredPayload = { cueText };
  broadcast(DISPLAY_EVENTS.CUE_FIRED, payload);
}

/**
 * Space: the highlighted cue becomes the active one, the highlight moves on, and its text (null
 * when nothing was highlighted, which blanks the displays) goes to every display window.
 */
export function fireHighlightedCue(items: readonly PerformItem[], positions: readonly number[]): void {
  const store = useShowStore.getState();
  const text = cueTextAt(items, store.highlightIndex);
  store.fireCue();
  store.nextHighlight(positions);
  broadcastCue(text);
}

/** Displays keep what they show: nothing is broadcast on the way out. */
export function leavePerformMode(): void {
  const store = useShowStore.getState();
  store.resetCues();
  store.setMode("edit");
}

/** The perform keys; they leave every key's default alone, so Space still presses a focused button. */
export function bindPerformKeys(current: () => { items: readonly PerformItem[]; positions: readonly number[] }) {
  return bindKeys(
    window,
    [
      ["ArrowDown", () => useShowStore.getState().nextHighlight(current().positions)],
      ["ArrowUp", () => useShowStore.getState().previousHighlight(current().positions)],
      ["Space", () => fireHighlightedCue(current().items, current().positions)],
      ["Escape", leavePerformMode],
    ],
    { preventDefault: false },
  );
}

export function PerformView() {
  const sections = useShowStore((state) => state.show.sections);
  const highlightIndex = useShowStore((state) => state.highlightIndex);
  const activeIndex = useShowStore((state) => state.activeIndex);
  const setHighlight = useShowStore((state) => state.setHighlight);

  const items = useMemo(() => flattenSections(sections), [sections]);
  const positions = useMemo(() => cuePositions(items), [items]);
  const active = activeCueText(items, activeIndex);

  // The keys and the displays' requests are bound once and read the list of the latest render.
  const current = useEffectEvent(() => ({ items, positions }));

  useEffect(() => bindPerformKeys(() => current()), []);

  // One subscription for the view's life that answers with the text active at that moment, so no
  // request can fall into the gap between an old subscription and its replacement.
  useEffect(
    () =>
      subscribe(DISPLAY_EVENTS.REQUEST_ACTIVE_CUE, () =>
        broadcastCue(activeCueText(current().items, useShowStore.getState().activeIndex)),
      ),
    [],
  );

  return (
    <section data-slot="perform-view" aria-label="Perform" className="flex h-svh w-full flex-col">
      <PerformTopBar activeCueText={active} onBackToEdit={leavePerformMode} />
      <PerformList items={items} highlightIndex={highlightIndex} onHighlight={setHighlight} />
    </section>
  );
}
