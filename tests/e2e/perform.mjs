#!/usr/bin/env node
// End to end in the real program: perform mode firing cues onto display windows, display
// windows opened in edit mode and while a cue is active, and the import overlay through an OCR
// import and a failed one. Dialog answers come from KIVO_E2E_DIALOGS, in the order asked.
// Screenshots of the perform view and of a display window go to the artifacts folder.
//
// usage: node perform.mjs PATH/TO/kivo-e2e PATH/TO/kivo_e2e_pdf_fixtures [ARTIFACTS_DIR]

import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  check, clickButton, clickXPath, endSession, expectEqual, outcome, pressKeys, requireFiles, run, runAsync, runChecks,
  scratchFolder, session, sleep, startDriver, startSession, startXvfb, switchTo, waitFor, wd, WD_KEYS, windowHandles,
  windowScreenshot,
} from './driver.mjs';
import {
  enterPerformMode, expectReadable, has, hoverOver, openDisplayFromPerformView, openedWindow, openShowFromStartDialog,
  paintedBehind, shownText, textContrast,
} from './pages.mjs';

const program = path.resolve(process.argv[2] ?? '');
const writePdfFixtures = path.resolve(process.argv[3] ?? '');
const artifacts = path.resolve(
  process.argv[4] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts', 'perform'));
requireFiles(program, writePdfFixtures);

const work = scratchFolder('kivo-perform-e2e-');
execFileSync(writePdfFixtures, [work]);
const scannedPdf = path.join(work, 'Storm.scan.pdf');
const brokenPdf = path.join(work, 'Broken.pdf');

// Act 1 holds only Scene 1 (two cues); the Epilogue holds one.
const CUES = ['Boatswain!', 'Here, master: what cheer?', 'Now my charms are all o\u2019erthrown'];
const showPath = path.join(work, 'tempest.kivo');
writeFileSync(showPath, JSON.stringify({
  format: 'kivo',
  version: 0,
  show: {
    title: 'The Tempest',
    description: '',
    sections: [
      {
        id: 'act-1', title: 'Act 1', cues: [],
        sections: [{ id: 'scene-1', title: 'Scene 1', sections: [], cues: [
          { id: 'cue-1', text: CUES[0] }, { id: 'cue-2', text: CUES[1] }] }],
      },
      { id: 'epilogue', title: 'Epilogue', sections: [], cues: [{ id: 'cue-3', text: CUES[2] }] },
    ],
  },
}));

// A show longer than the window, for scrolling.
const LONG_CUES = Array.from({ length: 60 }, (_, i) => `Line ${i + 1} of the long show`);
const longShowPath = path.join(work, 'long.kivo');
writeFileSync(longShowPath, JSON.stringify({
  format: 'kivo',
  version: 0,
  show: {
    title: 'Long',
    description: '',
    sections: [{ id: 'long', title: 'Long', sections: [], cues: LONG_CUES.map((text, i) => ({ id: `l-${i}`, text })) }],
  },
}));

// One cue longer than the window is wide, between two sections.
const WIDE_CUE = `${'Full fathom five thy father lies; of his bones are coral made. '.repeat(4)}`.slice(0, 208);
// A word of 272 letters, wider than any window.
const LONG_WORD = `Sea${'change'.repeat(45)}`.slice(0, 272);
const wideShowPath = path.join(work, 'wide.kivo');
writeFileSync(wideShowPath, JSON.stringify({
  format: 'kivo',
  version: 0,
  show: {
    title: 'Wide',
    description: '',
    sections: [
      { id: 'w-1', title: 'Act 1', sections: [], cues: [{ id: 'w-c1', text: 'Ariel' }, { id: 'w-c2', text: WIDE_CUE }] },
      { id: 'w-2', title: 'Act 2', sections: [], cues: [{ id: 'w-c3', text: 'Caliban' }, { id: 'w-c4', text: LONG_WORD }] },
    ],
  },
}));

const DIALOG_ANSWERS = [
  { open: showPath }, { open: longShowPath }, { open: scannedPdf }, { open: brokenPdf }, { open: wideShowPath },
  { open: scannedPdf },
];

const displayIsBlack = () =>
  run(`const d = document.querySelector('[data-slot="live-display"]'); return !!d && d.childElementCount === 0;`);
const topBarText = () => run(`return document.querySelector('[data-slot="perform-cue-display"]').textContent;`);

// Every "cue-fired" this display window hears, kept in the page for the test to read.
const recordCueFired = () =>
  runAsync(`window.__heard = []; kivo.listen('cue-fired', (e) => window.__heard.push(e.payload)).then(() => done(true));`);
const heard = () => run('return window.__heard');

async function showsInEvery(handles, text) {
  for (const handle of handles) {
    await switchTo(handle);
    await waitFor(`${JSON.stringify(text)} on a display`, async () => (await shownText()) === text, 5000);
  }
}

async function main() {
  const display = await startXvfb();
  const driver = await startDriver(display, { KIVO_E2E_DIALOGS: JSON.stringify(DIALOG_ANSWERS) });
  const mainHandle = await startSession(program);
  const known = [mainHandle];

  await check('Open Show in the start dialog loads the show into the editor', async () => {
    await openShowFromStartDialog();
  });

  let editModeDisplay = '';
  await check('a display window opened in edit mode stays black', async () => {
    expectEqual(await outcome(`kivo.invoke('open_display_window', {})`), { ok: 'live-display-1' }, 'label');
    editModeDisplay = await openedWindow(known);
    await recordCueFired();
    await sleep(1000);
    expectEqual(await displayIsBlack(), true, 'black');
    expectEqual(await heard(), [], 'cue-fired heard');
  });

  const displays = [editModeDisplay];
  await check('perform mode lists the cues under their section paths', async () => {
    await switchTo(mainHandle);
    await enterPerformMode();
    const rows = await run(`return [...document.querySelectorAll('[data-slot="perform-view"] tr')].map((r) => r.textContent);`);
    expectEqual(rows, ['Act 1 - Scene 1', CUES[0], CUES[1], 'Epilogue', CUES[2]], 'rows');
    expectEqual(await topBarText(), '', 'cue display');
  });

  await check('Open Display in perform mode, before any cue, opens a black display window', async () => {
    await openDisplayFromPerformView();
    displays.push(await openedWindow(known));
    await recordCueFired();
    await sleep(500);
    expectEqual(await displayIsBlack(), true, 'black');
  });

  await check('firing cues with Space shows each text in both display windows', async () => {
    await switchTo(mainHandle);
    await pressKeys(WD_KEYS.space);
    expectEqual(await topBarText(), '', 'cue display after the first Space');
    for (const text of CUES.slice(0, 2)) {
      await switchTo(mainHandle);
      await pressKeys(WD_KEYS.space);
      await waitFor('the top bar', async () => (await topBarText()) === text, 5000);
      await showsInEvery(displays, text);
    }
    expectEqual((await windowHandles()).length, known.length, 'windows after the Space presses');
  });

  await check('a display shows the cue on black filling the window: centred, bold, larger than text elsewhere, readable', async () => {
    await switchTo(displays[0]);
    expectEqual(await paintedBehind('[data-slot="live-display"]'), [0, 0, 0], 'the display\'s colour');
    await expectReadable('[data-slot="live-display-text"]');
    const shown = await run(`const display = document.querySelector('[data-slot="live-display"]').getBoundingClientRect();
      const p = document.querySelector('[data-slot="live-display-text"]');
      const text = p.getBoundingClientRect();
      const style = getComputedStyle(p);
      return {
        fills: display.left <= 0 && display.top <= 0 && display.right >= innerWidth && display.bottom >= innerHeight,
        offCentre: [text.left + text.width / 2 - innerWidth / 2, text.top + text.height / 2 - innerHeight / 2].map(Math.round),
        lines: style.textAlign,
        bold: Number(style.fontWeight) >= 700,
        larger: parseFloat(style.fontSize) > parseFloat(getComputedStyle(document.documentElement).fontSize),
      };`);
    const { fills, offCentre, lines, bold, larger } = shown;
    expectEqual({ fills, offCentre, lines, bold, larger }, { fills: true, offCentre: [0, 0], lines: 'center', bold: true, larger: true }, 'the shown cue');
  });

  await check('the perform view reads clearly; the highlighted row stands out; the pointer lights a cue row, not a divider', async () => {
    await switchTo(mainHandle);
    await expectReadable('[data-slot="perform-cue-display"] p');
    await expectReadable('[data-screen-slot="perform-divider"] span:not([aria-hidden])');
    const rows = await run(`return [...document.querySelectorAll('[data-screen-slot="perform-cue-row"]')]
      .map((r) => [r.dataset.highlighted === 'true', getComputedStyle(r).opacity]);`);
    const highlighted = rows.filter(([lit]) => lit);
    if (highlighted.length !== 1 || rows.some(([lit, opacity]) => !lit && !(Number(opacity) < Number(highlighted[0][1])))) {
      throw new Error(`the rows besides the highlighted one are not dimmed: ${JSON.stringify(rows)}`);
    }
    const cueRow = '[data-screen-slot="perform-cue-row"]:not([data-highlighted])';
    const divider = '[data-screen-slot="perform-divider"]';
    if (JSON.stringify(await paintedBehind('[data-highlighted="true"]')) === JSON.stringify(await paintedBehind(cueRow))) {
      throw new Error('the highlighted row is painted like the others');
    }
    expectEqual(await run(`return getComputedStyle(document.querySelector('${cueRow}')).cursor;`), 'pointer', 'cursor on a cue row');
    const painted = [];
    for (const over of ['//tr[@data-screen-slot="perform-cue-row"][not(@data-highlighted)]/td',
      '//tr[@data-screen-slot="perform-divider"]/td']) {
      await hoverOver(over);
      painted.push([await paintedBehind(cueRow), await paintedBehind(divider)]);
    }
    const [[rowUnder, dividerOff], [rowOff, dividerUnder]] = painted;
    if (JSON.stringify(rowUnder) === JSON.stringify(rowOff)) throw new Error(`a cue row is not lit under the pointer: ${rowOff}`);
    expectEqual(dividerUnder, dividerOff, 'a divider under the pointer and off it');
  });

  await check('a display window opened while a cue is active shows it at once, and so do the others', async () => {
    for (const handle of displays) {
      await switchTo(handle);
      await run('window.__heard = [];');
    }
    await switchTo(mainHandle);
    await openDisplayFromPerformView();
    await openedWindow(known);
    await waitFor('the active cue on the new display', async () => (await shownText()) === CUES[1], 5000);
    for (const handle of displays) {
      await switchTo(handle);
      const got = await waitFor('the answer on an older display', async () => {
        const list = await heard();
        return list.length > 0 && list;
      }, 5000);
      expectEqual(got, [{ cueText: CUES[1] }], 'answers heard');
      expectEqual(await shownText(), CUES[1], 'shown');
    }
    displays.push(known.at(-1));
  });

  await switchTo(mainHandle);
  await windowScreenshot(artifacts, 'perform-view');
  await switchTo(displays[0]);
  await windowScreenshot(artifacts, 'live-display');

  await check('Control+O in perform mode opens a long show there; ArrowDown scrolls the highlighted row to the top', async () => {
    await switchTo(mainHandle);
    await pressKeys([WD_KEYS.control, 'o']);
    await waitFor('the long show', () => run(`return document.body.innerText.includes(${JSON.stringify(LONG_CUES[0])});`));
    expectEqual(await has('[data-slot="perform-view"]'), true, 'still in perform mode');
    // Positions are kept: highlight 4 and active 2 (the old show's c and b) now name the new
    // list's rows 4 and 2, behind its divider.
    const highlighted = () => run('const r = document.querySelector(\'[data-highlighted="true"]\'); return r && r.textContent;');
    expectEqual(await highlighted(), LONG_CUES[3], 'highlighted row');
    expectEqual(await topBarText(), LONG_CUES[1], 'cue display');
    const atTop = (text) => waitFor(`${text} at the top of the list`, async () => {
      const place = await run(`const list = document.querySelector('[data-slot="perform-list"]');
        const row = document.querySelector('[data-highlighted="true"]');
        return [row.textContent, Math.round(row.getBoundingClientRect().top - list.getBoundingClientRect().top), list.scrollTop];`);
      return place[0] === text && place[1] === 0 && place[2] > 0;
    }, 5000);
    const presses = 25;
    for (let i = 0; i < presses; i++) await pressKeys(WD_KEYS.arrowDown);
    await atTop(LONG_CUES[3 + presses]);
    // A click highlights the row and takes it to the top; the list it was clicked in then also
    // scrolls by the arrow key's own default, and the highlighted row still ends at the top.
    await clickXPath(`//td[normalize-space()=${JSON.stringify(LONG_CUES[35])}]`);
    await atTop(LONG_CUES[35]);
    for (let i = 0; i < 3; i++) await pressKeys(WD_KEYS.arrowDown);
    await atTop(LONG_CUES[38]);
  });

  await check('closing a display window leaves the main window and the other displays firing', async () => {
    const closing = displays.pop();
    await switchTo(closing);
    await wd('DELETE', `/session/${session}/window`);
    known.splice(known.indexOf(closing), 1);
    await waitFor('the window to go', async () => !(await windowHandles()).includes(closing), 5000);
    await switchTo(mainHandle);
    expectEqual(await has('[data-slot="perform-view"]'), true, 'still in perform mode');
    await pressKeys(WD_KEYS.space);
    await waitFor('the top bar', async () => (await topBarText()) === LONG_CUES[38], 5000);
    await showsInEvery(displays, LONG_CUES[38]);
  });

  await check('Escape returns to edit mode and the displays keep the last text', async () => {
    await switchTo(mainHandle);
    await pressKeys(WD_KEYS.escape);
    await waitFor('the editor', () => has('[aria-label="Switch to perform mode"]'));
    await sleep(300);
    await showsInEvery(displays, LONG_CUES[38]);
  });

  await check('an OCR import shows the progress panel through its phases, letting the pointer through, then the imported show', async () => {
    await switchTo(mainHandle);
    // Every text the panel's right-hand side shows, in order, as the page changes it, and how
    // often the panel took the pointer at the centre of its title (it takes no pointer input).
    await run(`window.__phases = [];
      window.__caught = 0;
      new MutationObserver(() => {
        const d = document.querySelector('[data-slot="import-progress-detail"]');
        const text = d ? d.textContent : null;
        if (text && window.__phases.at(-1) !== text) window.__phases.push(text);
        const layer = document.querySelector('[data-slot="import-progress"]');
        const title = layer && [...layer.querySelectorAll('span')].find((s) => s.textContent === 'Importing PDF');
        if (title) {
          const box = title.getBoundingClientRect();
          const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
          if (hit && layer.contains(hit)) window.__caught += 1;
        }
      }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
    await runAsync(`window.__progressKeys = [];
      kivo.listen('ocr-import-progress', (e) => window.__progressKeys.push(Object.keys(e.payload).join(',')))
        .then(() => done(true));`);
    await clickButton('Import PDF');
    await waitFor('the imported show', () => run(`return document.body.innerText.includes('Storm.scan');`), 60000);
    await waitFor('the panel to go', async () => !(await has('[data-slot="import-progress"]')), 5000);
    const phases = await run('return window.__phases');
    const labels = [...new Set(phases.map((text) => text.split(' \u00b7 ')[0]))];
    expectEqual(labels, ['Reading PDF', 'Detecting text layer', 'Rendering pages', 'Recognizing text', 'Structuring show'],
      `phase labels (seen: ${JSON.stringify(phases)})`);
    for (const expected of ['Rendering pages \u00b7 3 of 3', 'Recognizing text \u00b7 3 of 3']) {
      if (!phases.includes(expected)) throw new Error(`${expected} never shown: ${JSON.stringify(phases)}`);
    }
    expectEqual(await run('return window.__caught'), 0, 'times the panel took the pointer');
    const keys = await run('return window.__progressKeys');
    if (keys.length === 0 || keys.some((k) => k !== 'phase,current,total')) {
      throw new Error(`progress payload keys out of order: ${JSON.stringify(keys)}`);
    }
    const page = await run('return document.body.innerText');
    for (const text of ['Boatswain, speak to the mariners.', 'Beseech you, sir, be merry.']) {
      if (!page.includes(text)) throw new Error(`imported cue ${JSON.stringify(text)} not shown`);
    }
  });

  await check('a corrupt PDF shows "Import failed" with its message until dismissed', async () => {
    await clickButton('Import PDF');
    const alert = await waitFor('the alert', () =>
      run(`const a = document.querySelector('[role="alert"]'); return a ? a.innerText : null;`), 20000);
    expectEqual(alert.split('\n').map((line) => line.trim()).filter(Boolean),
      ['Import failed', 'Failed to open PDF: file not in PDF format or corrupted'], 'alert lines');
    expectEqual(await run(`return document.body.innerText.includes('Storm.scan');`), true, 'the show kept');
    // The alert takes the pointer; beside it, on its layer, the pointer reaches what lies beneath.
    const hits = await run(`const layer = document.querySelector('[data-slot="import-error"]');
      const alert = layer.querySelector('[role="alert"]');
      const [a, l] = [alert.getBoundingClientRect(), layer.getBoundingClientRect()];
      const at = (x) => {
        const hit = document.elementFromPoint(x, a.top + a.height / 2);
        return hit && alert.contains(hit) ? 'alert' : hit && layer.contains(hit) ? 'layer' : 'beneath';
      };
      return [at(a.left + a.width / 2), at(l.left + 2), at(l.right - 3)];`);
    expectEqual(hits, ['alert', 'beneath', 'beneath'], 'what the pointer meets on the alert and beside it');
    await windowScreenshot(artifacts, 'import-failed');
    await clickButton('Dismiss error');
    await waitFor('the alert to close', async () => !(await has('[role="alert"]')), 5000);
  });

  await check('with a cue wider than the window, section names stay centred in the visible list', async () => {
    await pressKeys([WD_KEYS.control, 'o']);
    await waitFor('the wide show', () => run(`return document.body.innerText.includes('Caliban');`));
    await enterPerformMode();
    // Each divider name's centre against the list's visible centre, and each cue row's height.
    const measure = () => run(`const list = document.querySelector('[data-slot="perform-list"]');
      const box = list.getBoundingClientRect();
      const middle = box.left + list.clientWidth / 2;
      const names = [...list.querySelectorAll('[data-screen-slot="perform-divider"] span:not([aria-hidden])')];
      const rows = [...list.querySelectorAll('[data-screen-slot="perform-cue-row"]')];
      return {
        wider: list.querySelector('[data-slot="table-container"]').scrollWidth > list.clientWidth,
        offsets: names.map((n) => { const r = n.getBoundingClientRect(); return Math.round(r.left + r.width / 2 - middle); }),
        heights: rows.map((r) => Math.round(r.getBoundingClientRect().height)),
      };`);
    const atStart = await measure();
    expectEqual(atStart.wider, true, 'the table is wider than the list');
    expectEqual(atStart.offsets, [0, 0], 'names off the visible centre (px)');
    // A second line would add some 20 px; rounding may add one.
    if (Math.max(...atStart.heights) - Math.min(...atStart.heights) > 2) {
      throw new Error(`a cue row wraps: row heights ${atStart.heights}`);
    }
    await runAsync(`const scroller = document.querySelector('[data-slot="perform-list"] [data-slot="table-container"]');
      scroller.scrollLeft = scroller.scrollWidth;
      requestAnimationFrame(() => done(scroller.scrollLeft));`);
    expectEqual((await measure()).offsets, [0, 0], 'names off the visible centre, scrolled to the end (px)');
    await windowScreenshot(artifacts, 'perform-wide-cue');
    await pressKeys(WD_KEYS.escape);
    await waitFor('the editor', () => has('[aria-label="Switch to perform mode"]'));
  });

  await check('a word wider than the window: the display breaks it and shows all of it; the top bar shortens it and keeps its buttons', async () => {
    await switchTo(mainHandle);
    await enterPerformMode();
    await clickXPath(`//td[normalize-space()=${JSON.stringify(LONG_WORD)}]`);
    await pressKeys(WD_KEYS.space);
    await waitFor('the long word in the top bar', async () => (await topBarText()) === LONG_WORD, 5000);
    const bar = await run(`const inside = (e) => { const r = e.getBoundingClientRect();
        return r.left >= 0 && r.right <= innerWidth && r.top >= 0 && r.bottom <= innerHeight; };
      const list = document.querySelector('[data-slot="perform-list"]').getBoundingClientRect();
      return [inside(document.querySelector('[aria-label="Open live display window"]')),
              inside(document.querySelector('[aria-label="Back to edit mode"]')),
              document.documentElement.scrollWidth <= innerWidth,
              list.top < innerHeight / 2];`);
    expectEqual(bar, [true, true, true, true], 'both buttons in the window, no sideways scrolling, the list in view');
    await switchTo(displays[0]);
    await waitFor('the long word on a display', async () => (await shownText()) === LONG_WORD, 5000);
    const shown = await run(`const p = document.querySelector('[data-slot="live-display-text"]');
      const r = p.getBoundingClientRect();
      return [r.left >= 0 && r.right <= innerWidth, p.scrollWidth <= p.clientWidth,
              document.documentElement.scrollWidth <= innerWidth, Math.round(r.height / parseFloat(getComputedStyle(p).lineHeight))];`);
    expectEqual(shown.slice(0, 3), [true, true, true], 'the whole word inside the display');
    if (!(shown[3] > 1)) throw new Error(`the word stands on ${shown[3]} line(s), not broken`);
    await windowScreenshot(artifacts, 'display-long-word');
    await switchTo(mainHandle);
    await pressKeys(WD_KEYS.escape);
    await waitFor('the editor', () => has('[aria-label="Switch to perform mode"]'));
  });

  await check('an import from the start dialog shows its panel over the dialog; the light perform bar reads clearly', async () => {
    await switchTo(mainHandle);
    await run(`localStorage.setItem('theme', 'light'); location.reload();`);
    try {
      await waitFor('the start dialog again', () => has('[data-screen-slot="startup-dialog"]'));
      // Every frame while the start dialog's overlay is up: what lies on top at the centre of the
      // panel's title. The panel takes no pointer input, so it takes hits only for the probe.
      await run(`window.__onTop = [];
        const sample = () => {
          const layer = document.querySelector('[data-slot="import-progress"]');
          if (layer && document.querySelector('[data-slot="dialog-overlay"]')) {
            const title = [...layer.querySelectorAll('span')].find((s) => s.textContent === 'Importing PDF');
            const box = title.getBoundingClientRect();
            const probed = [layer, layer.firstElementChild];
            for (const e of probed) e.style.pointerEvents = 'auto';
            const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
            for (const e of probed) e.style.pointerEvents = '';
            window.__onTop.push(hit === title ? 'title' : hit && (hit.dataset.slot || hit.tagName));
          }
          if (!document.body.innerText.includes('Storm.scan')) requestAnimationFrame(sample);
        };
        requestAnimationFrame(sample);`);
      await clickButton('Import PDF');
      await waitFor('the imported show', () => run(`return document.body.innerText.includes('Storm.scan');`), 60000);
      const onTop = await run('return window.__onTop');
      if (onTop.length === 0) throw new Error('the panel was never seen over the start dialog');
      const under = onTop.filter((hit) => hit !== 'title');
      expectEqual(under, [], `frames where the panel's title lay under something (of ${onTop.length})`);
      await enterPerformMode();
      for (const name of ['Open live display window', 'Back to edit mode']) {
        const contrast = await textContrast(`[aria-label="${name}"]`);
        if (!(contrast >= 4.5)) throw new Error(`"${name}" text contrast on the bar is ${contrast}:1, below 4.5:1`);
      }
      await windowScreenshot(artifacts, 'perform-view-light');
      await pressKeys(WD_KEYS.escape);
    } finally {
      await run(`localStorage.removeItem('theme');`);
    }
  });

  await endSession();
  driver.kill('SIGTERM');
}

await runChecks('perform e2e', main);
