// jsdom lays nothing out, so lists that draw only the rows in view would see no view and no
// rows. Here every row that a list measures (it carries data-index) is ROW_HEIGHT high, every
// scrolling list VIEW_HEIGHT and the window jsdom's own 768 px; a list's content, and the
// page's, is its drawn rows and the spacers that stand for the others. Scrolling stops at the
// end of the content, as in a browser.
export const ROW_HEIGHT = 40;
export const VIEW_HEIGHT = 600;
const SCROLLING_LISTS = new Set(["perform-list", "sidebar-content"]);

const isScrollingList = (element: Element) => SCROLLING_LISTS.has((element as HTMLElement).dataset?.slot ?? "");

function contentHeight(element: Element): number {
  let height = element.querySelectorAll("[data-index]").length * ROW_HEIGHT;
  for (const spacer of element.querySelectorAll<HTMLElement>('[data-slot="spacer-row"], [data-spacer]')) {
    height += parseFloat(spacer.style.height) || 0;
  }
  return height;
}

function clampedTop(element: Element, top: number): number {
  return Math.max(0, Math.min(top, element.scrollHeight - element.clientHeight));
}

let windowTop = 0;
const clampedWindowTop = (top: number) =>
  Math.max(0, Math.min(top, document.documentElement.scrollHeight - window.innerHeight));

/** Back at the top of the page, as a new page starts. */
export function resetWindowScroll(): void {
  windowTop = 0;
}

export function layOutLists(): void {
  Object.defineProperty(HTMLElement.prototype, "offsetHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return this.hasAttribute("data-index") ? ROW_HEIGHT : 0;
    },
  });
  Object.defineProperty(HTMLElement.prototype, "clientHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return isScrollingList(this) ? VIEW_HEIGHT : 0;
    },
  });
  Object.defineProperty(Element.prototype, "scrollHeight", {
    configurable: true,
    get(this: Element) {
      if (this === document.documentElement) return Math.max(window.innerHeight, contentHeight(document.body));
      return isScrollingList(this) ? Math.max(VIEW_HEIGHT, contentHeight(this)) : 0;
    },
  });
  Object.defineProperty(window, "scrollY", { configurable: true, get: () => windowTop });
  window.scrollTo = ((options?: ScrollToOptions | number, y?: number) => {
    const top = typeof options === "object" ? options.top : y;
    if (top !== undefined) windowTop = clampedWindowTop(top);
    window.dispatchEvent(new Event("scroll"));
  }) as typeof window.scrollTo;
  Element.prototype.scrollTo = function (this: Element, options?: ScrollToOptions | number) {
    if (typeof options === "object" && options.top !== undefined) this.scrollTop = clampedTop(this, options.top);
    this.dispatchEvent(new Event("scroll"));
  } as Element["scrollTo"];
}

/** Scrolls a list as the operator's wheel would, at most to its end. */
export function scrollListTo(list: Element, top: number): void {
  list.scrollTop = clampedTop(list, top);
  list.dispatchEvent(new Event("scroll"));
}

export function scrollListToEnd(list: Element): void {
  scrollListTo(list, Number.MAX_SAFE_INTEGER);
}

/** Scrolls the page as the operator's wheel would, at most to its end. */
export function scrollWindowTo(top: number): void {
  windowTop = clampedWindowTop(top);
  window.dispatchEvent(new Event("scroll"));
}
