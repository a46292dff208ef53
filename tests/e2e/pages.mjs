// Steps through kivo's own pages that several end-to-end runs take, as the operator takes them.

import { clickButton, run, switchTo, waitFor, windowHandles } from './driver.mjs';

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

/**
 * The contrast ratio (1 to 21) of the text of the first element matching `selector` against
 * what lies behind it: its own background and its ancestors', laid over each other as painted.
 * Colours are read back from a canvas, so any colour syntax the engine computes is understood.
 */
export const textContrast = (selector) =>
  run(`const element = document.querySelector(${JSON.stringify(selector)});
    if (!element) return null;
    const probe = document.createElement('canvas').getContext('2d', { willReadFrequently: true });
    const rgba = (css) => {
      probe.clearRect(0, 0, 1, 1);
      probe.fillStyle = css;
      probe.fillRect(0, 0, 1, 1);
      const [r, g, b, a] = probe.getImageData(0, 0, 1, 1).data;
      return [r, g, b, a / 255];
    };
    const over = ([r, g, b, a], [br, bg, bb]) => [r * a + br * (1 - a), g * a + bg * (1 - a), b * a + bb * (1 - a)];
    const layers = [];
    for (let at = element; at; at = at.parentElement) {
      const colour = rgba(getComputedStyle(at).backgroundColor);
      layers.push(colour);
      if (colour[3] === 1) break;
    }
    let behind = [255, 255, 255];
    for (const colour of layers.reverse()) behind = over(colour, behind);
    const text = over(rgba(getComputedStyle(element).color), behind);
    const luminance = (rgb) => {
      const [r, g, b] = rgb.map((v) => { const c = v / 255; return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4; });
      return 0.2126 * r + 0.7152 * g + 0.0722 * b;
    };
    const [light, dark] = [luminance(text), luminance(behind)].sort((a, b) => b - a);
    return Math.round(((light + 0.05) / (dark + 0.05)) * 100) / 100;`);
