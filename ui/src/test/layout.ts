// jsdom lays nothing out, so lists that draw only the rows in view would see no view and no
// rows. Here every row that a list measures (it carries data-index) is ROW_HEIGHT high, every
// scrolling list VIEW_HEIGHT, and a list's content is its drawn rows and the spacers that stand
// for the others. Scrolling stops at the end of the content, as in a browser.
export const ROW_HEIGHT = 40;
export const VIEW_HEIGHT = 600;
const SCROLLING_LISTS = new Set(["perform-list", "sidebar-content"]);

const isScrollingList = (element: Element) => SCROLLING_LISTS.has((element as HTMLElement).dataset?.slot ?? "");

function contentHeight(element: Element): number {
  let height = element.querySelectorAll("[data-index]").length * ROW_HEIGHT;
  for (const spacer of element.querySelectorAll<HTMLElement>('[data-slot="spacer-row"]')) {
    height += parseFloat(spacer.style.height) || 0;
  }
  return height;
}

function clampedTop(element: Element, top: number): number {
  return Math.max(0, Math.min(top, element.scrollHeight - element.clientHeight));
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
      return isScrollingList(this) ? Math.max(VIEW_HEIGHT, contentHeight(this)) : 0;
    },
  });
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
