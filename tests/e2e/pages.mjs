// Steps through kivo's own pages that several end-to-end runs take, as the operator takes them.

import { clickButton, run, switchTo, waitFor, windowHandles } from './driver.mjs';

export const has = (selector) => run(`return !!document.querySelector(${JSON.stringify(selector)});`);
export const shownText = () =>
  run(`const p = document.querySelector('[data-slot="live-display-text"]'); return p ? p.textContent : null;`);

/** "Open Show" in the start dialog; the file comes from the scripted open dialog. */
export async function openShowFromStartDialog() {
  await clickButton('Open Show');
  await waitFor('the editor', () => has('[aria-label="Switch to perform mode"]'));
  await waitFor('the start dialog to close', async () => !(await has('[data-slot="startup-dialog"]')));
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
