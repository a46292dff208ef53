import {
  observeWindowOffset,
  observeWindowRect,
  useVirtualizer,
  windowScroll,
  type Virtualizer,
  type VirtualItem,
  type VirtualizerOptions,
} from "@tanstack/react-virtual";
import { useLayoutEffect, useRef, useState, type Key, type RefObject } from "react";

// Rows drawn beyond each edge of the visible part, so that Tab, the arrow keys and the wheel
// never meet an undrawn row.
const OVERSCAN = 12;

/** What scrolls a list: the page, or the element this finds from the list's own element. */
export type ListScroller = "page" | ((list: HTMLElement | null) => Element | null);

type ListOptions = VirtualizerOptions<Element, Element>;
type Scrolling = Pick<ListOptions, "getScrollElement"> &
  Partial<Pick<ListOptions, "observeElementRect" | "observeElementOffset" | "scrollToFn" | "initialOffset">>;

// The page's own scrolling, as TanStack's window list sets it up. Its types tie a list to one
// kind of scroller; at run time the list takes either, and this hook serves both.
const PAGE_SCROLLING = {
  getScrollElement: () => window,
  observeElementRect: observeWindowRect,
  observeElementOffset: observeWindowOffset,
  scrollToFn: windowScroll,
  initialOffset: () => window.scrollY,
} as unknown as Scrolling;

/** The element's distance from the top of `scroller`'s content (of the page when null). */
function topWithin(element: HTMLElement | null, scroller: Element | null): number {
  let top = 0;
  for (let at: HTMLElement | null = element; at && at !== scroller; at = at.offsetParent as HTMLElement | null) {
    top += at.offsetTop;
  }
  return top;
}

export interface VirtualRowsOptions {
  count: number;
  /** A first guess of a row's height; every row is measured once it is drawn. */
  estimateSize: (index: number) => number;
  /** A key that stays with its row when rows are added or removed before it. */
  getItemKey?: (index: number) => Key;
  scroller: ListScroller;
}

export interface VirtualRows<L extends HTMLElement> {
  /** For the list's own element: where it starts in what scrolls it is followed. */
  list: RefObject<L | null>;
  /** The rows to draw, in order. */
  items: VirtualItem[];
  /** The room of the rows that are not drawn, above and below the drawn ones. */
  above: number;
  below: number;
  /** For each drawn row's element, which carries `data-index`: tells the list its height. */
  measure: (element: Element | null) => void;
  virtualizer: Virtualizer<Element, Element>;
}

/**
 * A list that draws only the rows in and near the visible part; the space of the others is
 * held above and below them, so the list scrolls and sizes as though every row were there.
 */
export function useVirtualRows<L extends HTMLElement>({
  count,
  estimateSize,
  getItemKey,
  scroller,
}: VirtualRowsOptions): VirtualRows<L> {
  const list = useRef<L>(null);
  const scrollerOf = () => (scroller === "page" ? null : scroller(list.current));

  // Where the list starts in what scrolls it: what stands above it (a header that grows with its
  // texts, the sidebar's other groups) may move it in any render, so this runs after every one;
  // it sets only a margin that moved, and so it settles at once.
  const [margin, setMargin] = useState(0);
  // eslint-disable-next-line react-hooks/exhaustive-deps -- after every render, as said above
  useLayoutEffect(() => {
    const top = topWithin(list.current, scrollerOf());
    if (Math.abs(top - margin) >= 1) setMargin(top);
  });

  // eslint-disable-next-line react-hooks/incompatible-library -- the page is not compiled by React's compiler, and what the list hands out is read afresh in every render
  const virtualizer = useVirtualizer<Element, Element>({
    count,
    estimateSize,
    getItemKey,
    overscan: OVERSCAN,
    scrollMargin: margin,
    // React 19 refuses a synchronous flush from inside its own effects, where the first
    // measurements arrive; the overscan covers the frame that a deferred render takes.
    useFlushSync: false,
    ...(scroller === "page" ? PAGE_SCROLLING : { getScrollElement: scrollerOf }),
  });

  const items = virtualizer.getVirtualItems();
  const above = items.length > 0 ? items[0].start - margin : 0;
  const below = items.length > 0 ? virtualizer.getTotalSize() - (items[items.length - 1].end - margin) : 0;
  return { list, items, above, below, measure: virtualizer.measureElement, virtualizer };
}
