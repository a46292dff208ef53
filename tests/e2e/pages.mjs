// Steps through kivo's own pages that several end-to-end runs take, as the operator takes them,
// and what the operator sees of them as painted: readable text, the focus ring, the overlay.

import { clickButton, movePointerTo, pressKeys, run, settled, switchTo, waitFor, WD_KEYS, windowHandles } from './driver.mjs';

export const has = (selector) => run(`return !!document.querySelector(${JSON.stringify(selector)});`);
export const shownText = () =>
  run(`const p = document.querySelector('[data-slot="live-display-text"]'); return p ? p.textContent : null;`);

/** "Open Show" in the start dialog; the file comes from the scripted open dialog. */
export async function openShowFromStartDialog() {
  await clickButton('Open Show');
  await waitFor('the editor', () => has('[aria-label="Switch to perform mode"]'));
  await waitFor('the start dialog to close', async () => !(await has('[data-screen-slot="startup-dialog"]')));
}

export async function enterPerformMode() {
  await clickButton('Switch to perform mode');
  await waitFor('the perform view', () => has('[data-slot="perform-view"]'));
}

// GTK's web view focuses a clicked button, and Space would then press it as well as fire; the
// perform view's buttons keep the focus off themselves, which this checks every time.
export async function openDisplayFromPerformView() {
  await clickButton('Open live display window');
  if (await run('return document.activeElement !== document.body')) throw new Error('the click moved the focus');
}

/** Switches to the window that is not among `known` yet, once its display view is up. */
export async function openedWindow(known) {
  const handle = await waitFor('a new window', async () => (await windowHandles()).find((h) => !known.includes(h)));
  known.push(handle);
  await switchTo(handle);
  await waitFor('the display view', () => has('[data-slot="live-display"]'));
  return handle;
}

// In the page: how colours come out as painted. Colours are read back from a canvas, so any
// colour syntax the engine computes is understood.
const PAINTED = `
  const probe = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
  const rgba = (css) => {
    probe.clearRect(0, 0, 1, 1);
    probe.fillStyle = css;
    probe.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = probe.getImageData(0, 0, 1, 1).data;
    return [r, g, b, a / 255];
  };
  const over = ([r, g, b, a], [br, bg, bb]) => [r * a + br * (1 - a), g * a + bg * (1 - a), b * a + bb * (1 - a)];
  // What lies behind an element: its own background and its ancestors', laid over each other.
  const behind = (element) => {
    const layers = [];
    for (let at = element; at; at = at.parentElement) {
      const colour = rgba(getComputedStyle(at).backgroundColor);
      layers.push(colour);
      if (colour[3] === 1) break;
    }
    let painted = [255, 255, 255];
    for (const colour of layers.reverse()) painted = over(colour, painted);
    return painted;
  };
  const luminance = (rgb) => {
    const [r, g, b] = rgb.map((v) => { const c = v / 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  // The contrast ratio (1 to 21) of an element's text against what lies behind it.
  const contrastOf = (element) => {
    const back = behind(element);
    const text = over(rgba(getComputedStyle(element).color), back);
    const [light, dark] = [luminance(text), luminance(back)].sort((a, b) => b - a);
    return Math.round(((light + 0.05) / (dark + 0.05)) * 100) / 100;
  };`;

/**
 * The contrast ratio (1 to 21) of the text of the first element matching `selector` against
 * what lies behind it: its own background and its ancestors', laid over each other as painted.
 */
export const textContrast = (selector) =>
  run(`${PAINTED}
    const element = document.querySelector(${JSON.stringify(selector)});
    return element ? contrastOf(element) : null;`);

/** The least contrast a text must have against what lies behind it to read clearly. */
export const READABLE = 4.5;

/**
 * One shown, enabled button of each kind (its `data-variant`) inside the first element matching
 * `within`: its name, its text contrast (null for a button that shows only an icon) and how it
 * is painted (what lies behind its text, the text colour and the border colour, as rgb).
 */
export const buttonLooks = (within) =>
  run(`${PAINTED}
    const looks = {};
    for (const b of document.querySelector(${JSON.stringify(within)}).querySelectorAll('[data-variant][data-size]')) {
      if (b.disabled || b.getClientRects().length === 0) continue;
      // A button that says its name in text, where the kind has one, before one that shows an icon.
      const worded = b.innerText.trim() !== '';
      const kind = b.dataset.variant;
      if (kind in looks && (looks[kind].contrast !== null || !worded)) continue;
      const style = getComputedStyle(b);
      const back = behind(b);
      const paint = [back, over(rgba(style.color), back), over(rgba(style.borderTopColor), back)];
      looks[kind] = {
        name: b.getAttribute('aria-label') || b.textContent,
        contrast: worded ? contrastOf(b) : null,
        paint: paint.map((rgb) => rgb.map(Math.round)),
      };
    }
    return looks;`);

/**
 * Every kind of button inside `within` that says its name in text reads clearly, and no two kinds
 * are painted alike: each kind is told apart at a glance. `kinds` are the kinds expected there.
 */
export async function expectButtonKindsReadAndDiffer(within, kinds) {
  const looks = await buttonLooks(within);
  const shown = Object.keys(looks).sort();
  if (JSON.stringify(shown) !== JSON.stringify([...kinds].sort())) {
    throw new Error(`button kinds in ${within}: expected ${[...kinds].sort()}, got ${shown}`);
  }
  for (const [kind, look] of Object.entries(looks)) {
    if (look.contrast !== null && !(look.contrast >= READABLE)) {
      throw new Error(`the ${kind} button "${look.name}" has text contrast ${look.contrast}:1, below ${READABLE}:1`);
    }
  }
  for (const [i, a] of shown.entries()) {
    for (const b of shown.slice(i + 1)) {
      if (JSON.stringify(looks[a].paint) === JSON.stringify(looks[b].paint)) {
        throw new Error(`the ${a} and ${b} buttons are painted alike: ${JSON.stringify(looks[a].paint)}`);
      }
    }
  }
}

/** The painted background of the first element matching `selector`, as rgb. */
export const paintedBehind = (selector) =>
  run(`${PAINTED}
    const element = document.querySelector(${JSON.stringify(selector)});
    return element ? behind(element).map(Math.round) : null;`);

// In the page: how an element is drawn around its edge (its box shadow and outline); 'none'
// where nothing is drawn.
const EDGE = `const edge = (element) => {
    const s = getComputedStyle(element);
    const outline = s.outlineStyle === 'none' || parseFloat(s.outlineWidth) === 0 ? 'none' : s.outlineStyle + ' ' + s.outlineColor;
    return { name: element.getAttribute('aria-label') || element.textContent, shadow: s.boxShadow, outline };
  };`;

/** How the element the focus is on is drawn around its edge, once its transitions are over. */
async function focusedEdge() {
  await settled();
  return run(`${EDGE} window.__edged = document.activeElement; return edge(window.__edged);`);
}

/** How the element that `focusedEdge` last read is drawn around its edge now. */
async function lastEdge() {
  await settled();
  return run(`${EDGE} return edge(window.__edged);`);
}

/**
 * Tab moves the focus to a button that shows a ring the operator can see, and the ring goes
 * with the focus when the next Tab moves it on.
 */
export async function expectFocusRingFollowsTab() {
  await pressKeys(WD_KEYS.tab);
  const focused = await focusedEdge();
  if (focused.shadow === 'none' && focused.outline === 'none') {
    throw new Error(`"${focused.name}" shows no focus ring when Tab reaches it`);
  }
  await pressKeys(WD_KEYS.tab);
  const left = await lastEdge();
  if (left.shadow === focused.shadow && left.outline === focused.outline) {
    throw new Error(`"${focused.name}" keeps its focus ring after the focus has moved on`);
  }
}

/**
 * The dimmed layer of the open modal block (its data-slot ends in `-overlay`) covers the whole
 * window, lies over the page at each corner and is painted in a colour, not see-through.
 */
export async function expectOverlayCoversPage() {
  const overlay = await run(`${PAINTED}
    const overlay = document.querySelector('[data-slot$="-overlay"]');
    if (!overlay) return null;
    const box = overlay.getBoundingClientRect();
    const corners = [[1, 1], [innerWidth - 2, 1], [1, innerHeight - 2], [innerWidth - 2, innerHeight - 2]];
    return {
      covers: box.left <= 0 && box.top <= 0 && box.right >= innerWidth && box.bottom >= innerHeight,
      onTop: corners.every(([x, y]) => document.elementFromPoint(x, y) === overlay),
      alpha: rgba(getComputedStyle(overlay).backgroundColor)[3],
    };`);
  if (!overlay) throw new Error('no overlay under the open modal block');
  if (!overlay.covers || !overlay.onTop || !(overlay.alpha > 0)) {
    throw new Error(`the overlay does not dim the whole page: ${JSON.stringify(overlay)}`);
  }
}

/** The first element matching `selector` has text that reads clearly against what lies behind it. */
export async function expectReadable(selector) {
  const contrast = await textContrast(selector);
  if (!(contrast >= READABLE)) throw new Error(`${selector} has text contrast ${contrast}:1, below ${READABLE}:1`);
}

/**
 * Moves the pointer onto the middle of the first element matching `xpath` and waits until the
 * page has it under the pointer and its transitions are over: the pointer's move reaches the
 * page after the driver has answered.
 */
export async function hoverOver(xpath) {
  await movePointerTo(xpath);
  await waitFor(`the pointer over ${xpath}`, () =>
    run(`return document.evaluate(${JSON.stringify(xpath)}, document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null)
      .singleNodeValue?.matches(':hover');`), 5000);
  await settled();
}
