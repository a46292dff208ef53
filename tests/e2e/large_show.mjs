#!/usr/bin/env node
// End to end in the real program: a show of 100,000 cues opens into the editor, which draws
// only the rows in view; its last cue, reached by scrolling, is edited; and in perform mode the
// edited last cue is fired onto a display window. Screenshots of the editor at both ends and of
// the perform view go to the artifacts folder.
//
// usage: node large_show.mjs PATH/TO/kivo-e2e [ARTIFACTS_DIR]

import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  check, clickButton, clickXPath, endSession, expectEqual, pressKeys, requireFiles, run, runChecks, scratchFolder, startDriver,
  startSession, startXvfb, switchTo, waitFor, WD_KEYS, windowScreenshot,
} from './driver.mjs';
import { largeCueText, writeLargeShow } from './large_shows.mjs';
import { enterPerformMode, has, openDisplayFromPerformView, openedWindow, shownText } from './pages.mjs';

const program = path.resolve(process.argv[2] ?? '');
const artifacts = path.resolve(
  process.argv[3] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts', 'large-show'));
requireFiles(program);

const CUES = 100_000;
const work = scratchFolder('kivo-large-show-e2e-');
const showPath = path.join(work, 'long.kivo');
const lastText = writeLargeShow(showPath, CUES);
const editedText = `${lastText}, and so it ends`;

const ENTER = '\uE007';
const END = '\uE010';
const typeText = (text) => pressKeys(...[...text]);
const drawnCueRows = () => run(`return document.querySelectorAll('[data-screen-slot="cue-row"]').length;`);
const editorHas = (text) => run(
  `return [...document.querySelectorAll('[data-screen-slot="cue-row"] [data-slot="inline-editor"]')].some((e) => e.textContent === arguments[0]);`,
  [text]);

/** Scrolls `scroller` (a script expression) to its end until `done` holds: rows measured on the way move the end. */
async function scrollToEndUntil(what, scroller, done) {
  await waitFor(what, async () => {
    await run(`const s = ${scroller}; s.scrollTo(0, (s.scrollHeight ?? document.documentElement.scrollHeight) + 1e6);`);
    return done();
  }, 20000);
}

async function main() {
  const display = await startXvfb();
  const driver = await startDriver(display, { KIVO_E2E_DIALOGS: JSON.stringify([{ open: showPath }]) });
  const mainHandle = await startSession(program);

  await check('Open Show opens the 100,000-cue show with its first section, drawing only the rows in view', async () => {
    await clickButton('Open Show');
    // Far longer than it takes: a machine busy with other builds slows the first open most.
    await waitFor('the first section', () => has('section[aria-label="Act 1"] section[aria-label="Act 1 Scene 1"] h2'), 120000);
    await waitFor('the start dialog to close', async () => !(await has('[data-screen-slot="startup-dialog"]')));
    expectEqual(await editorHas(largeCueText(1)), true, 'the first cue shown');
    const drawn = await drawnCueRows();
    if (drawn === 0 || drawn > 500) throw new Error(`${drawn} cue rows drawn for a window of 600 px`);
    expectEqual(await run(`return document.querySelector('table[aria-label="Cues of Act 1 Scene 1"]').getAttribute('aria-rowcount');`),
      '101', 'rows of the first scene');
    await windowScreenshot(artifacts, 'editor-top');
  });

  await check('Tab goes on past the rows drawn at first: the rows it reaches are drawn as it goes', async () => {
    const drawnAtFirst = await run(`return Math.max(...[...document.querySelectorAll('[data-screen-slot="cue-row"]')]
      .map((r) => Number(r.getAttribute('aria-rowindex'))));`);
    await run(`document.querySelector('[aria-label="Insert cue at position 0"]').focus();`);
    // Three stops a row: its insert button, its text and its remove button.
    const presses = (drawnAtFirst + 20) * 3;
    await pressKeys(...Array.from({ length: presses }, () => '\uE004'));
    const reached = await run(`return Number(document.activeElement.closest('tr')?.getAttribute('aria-rowindex'));`);
    if (!(reached > drawnAtFirst + 10)) throw new Error(`Tab reached row ${reached}; ${drawnAtFirst} rows were drawn at first`);
    await run('window.scrollTo(0, 0); document.activeElement.blur();');
  });

  await check('the last cue, reached by scrolling, is edited in place', async () => {
    await scrollToEndUntil('the last cue', 'window', () => editorHas(lastText));
    expectEqual(await has('section[aria-label="Act 10 Scene 100"] button[aria-label="Insert cue at position 100"]'), true,
      'the last insert button');
    await clickXPath(`//*[@data-screen-slot="cue-row"]//span[normalize-space()=${JSON.stringify(lastText)}]`);
    await waitFor('the cue field', () => has('[data-screen-slot="cue-row"] input'));
    await pressKeys(END);
    await typeText(', and so it ends');
    await waitFor('the counter', async () =>
      (await run(`return document.querySelector('[data-slot="cue-counter"]')?.textContent;`)) === `${editedText.length} / 128`);
    await pressKeys(ENTER);
    await waitFor('the edited cue', () => editorHas(editedText), 10000);
    expectEqual(await has('[data-screen-slot="cue-row"] input'), false, 'the field closed');
    const drawn = await drawnCueRows();
    if (drawn > 500) throw new Error(`${drawn} cue rows drawn at the end of the show`);
    await windowScreenshot(artifacts, 'editor-end');
  });

  await check('perform mode fires the edited last cue onto a display window', async () => {
    await enterPerformMode();
    await openDisplayFromPerformView();
    const displayHandle = await openedWindow([mainHandle]);
    await switchTo(mainHandle);
    expectEqual(await run(`return document.querySelector('table[aria-label="Cues"]').getAttribute('aria-rowcount');`),
      String(CUES + 10 * 100), 'rows of the perform list (cues and one divider a scene)');
    const lastRow = `//td[normalize-space()=${JSON.stringify(editedText)}]`;
    await scrollToEndUntil('the last cue in the perform list', `document.querySelector('[data-slot="perform-list"]')`,
      () => run(`return [...document.querySelectorAll('[data-screen-slot="perform-cue-row"]')].some((r) => r.textContent === arguments[0]);`,
        [editedText]));
    await clickXPath(lastRow);
    await waitFor('the highlight on the last cue', async () =>
      (await run(`return document.querySelector('[data-highlighted="true"]')?.textContent;`)) === editedText, 5000);
    await pressKeys(WD_KEYS.space);
    await waitFor('the top bar', async () =>
      (await run(`return document.querySelector('[data-slot="perform-cue-display"]').textContent;`)) === editedText, 5000);
    await windowScreenshot(artifacts, 'perform-end');
    await switchTo(displayHandle);
    await waitFor('the display', async () => (await shownText()) === editedText, 5000);
  });

  await endSession();
  driver.kill('SIGTERM');
}

await runChecks('large show end to end', main);
