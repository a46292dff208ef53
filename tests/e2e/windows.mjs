#!/usr/bin/env node
// End to end in the real program under a real window manager (openbox inside Xvfb), judged on
// the X server as the operator and the audience meet the windows: a new window shows no light
// before its page paints, Space pressed on the keyboard right after "Open Display" still fires
// the next cue, the window manager's close of the main window asks before it drops unsaved
// edits, no pointer menu is drawn on a display and none, nor any key, reloads the main page, a
// display uncovered in part repaints at once, and the native dialogs are modal for the main
// window. Dialog answers come from KIVO_E2E_DIALOGS, in the order asked; {"gtk": true} shows
// the real GTK dialog, answered here with real key presses.
//
// usage: node windows.mjs PATH/TO/kivo-e2e PATH/TO/kivo_e2e_x11 [ARTIFACTS_DIR]

import { execFileSync, spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import {
  check, children, clickButton, clickXPath, endSession, expectEqual, outcome, pressKeys, requireFiles, run, runAsync, runChecks,
  scratchFolder, sleep, start, startDriver, startSession, startXvfb, switchTo, waitFor, WD_KEYS, windowHandles,
  windowScreenshot,
} from './driver.mjs';
import {
  enterPerformMode, expectFocusRingFollowsTab, has, openDisplayFromPerformView, openShowFromStartDialog, shownText,
} from './pages.mjs';

const program = path.resolve(process.argv[2] ?? '');
const probe = path.resolve(process.argv[3] ?? '');
const artifacts = path.resolve(
  process.argv[4] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts', 'windows'));
requireFiles(program, probe);

const work = scratchFolder('kivo-windows-e2e-');
const CUES = ['Boatswain!', 'Here, master: what cheer?'];
const showPath = path.join(work, 'tempest.kivo');
writeFileSync(showPath, JSON.stringify({
  format: 'kivo',
  version: 0,
  show: {
    title: 'The Tempest',
    description: '',
    sections: [{ id: 'scene-1', title: 'Scene 1', sections: [], cues: CUES.map((text, i) => ({ id: `c${i}`, text })) }],
  },
}));

// The open dialog of "Open Show", the first close question of the dirty show, then the real
// save dialog of "Save As" and the real second close question.
const DIALOG_ANSWERS = [{ open: showPath }, 'no', { gtk: true }, { gtk: true }];
// The page's dark background (the theme's default) and the display's black, as the X server has them.
const DARK = 10;
const BLACK = 0;

let display = '';
const x11 = (...args) =>
  execFileSync(probe, args, { env: { ...process.env, DISPLAY: display } }).toString().trim();
const x11json = (...args) => JSON.parse(x11(...args));
const popups = () => x11json('popups').popups;
let liveDisplay = '';
const titles = () => x11('titles').split('\n').filter(Boolean);
const count = (list, title) => list.filter((t) => t === title).length;

/**
 * Starts reading the pixels of the next window titled `title` from its mapping on; `stop()`
 * ends the reading and answers what was seen: {mapped, count, brightest, brightestAt, samples}.
 */
async function sampleNextWindow(title) {
  const child = spawn(probe, ['sample', title], {
    env: { ...process.env, DISPLAY: display }, stdio: ['pipe', 'pipe', 'inherit'],
  });
  children.push(child);
  const lines = [];
  const waiters = [];
  createInterface({ input: child.stdout }).on('line', (line) => {
    lines.push(JSON.parse(line));
    for (const w of waiters.splice(0)) w();
  });
  const next = async (key) => {
    for (;;) {
      const found = lines.find((l) => key in l || 'error' in l);
      if (found) {
        if ('error' in found) throw new Error(`sampling ${title}: ${found.error}`);
        return found;
      }
      await Promise.race([new Promise((resolve) => waiters.push(resolve)), sleep(30000).then(() => {
        throw new Error(`sampling ${title}: no "${key}" from the probe`);
      })]);
    }
  };
  await next('watching');
  return {
    mapped: () => next('mapped'),
    stop: async () => {
      child.stdin.end('stop\n');
      return next('samples');
    },
  };
}

// Resolves once the current window's page has painted twice more (what the operator sees).
const painted = () => runAsync('requestAnimationFrame(() => requestAnimationFrame(() => done(true)));');

function brightSamples(result, limit, before = Infinity) {
  return result.samples.filter(([at, level]) => at < before && level > limit);
}

async function main() {
  display = await startXvfb();
  start('openbox', ['--sm-disable'], { DISPLAY: display });
  await waitFor('openbox to manage the screen', () => x11('wm') === 'Openbox', 10000);
  await startDriver(display, { KIVO_E2E_DIALOGS: JSON.stringify(DIALOG_ANSWERS) });

  const mainSampler = await sampleNextWindow('kivo');
  const mainHandle = await startSession(program);
  const known = [mainHandle];

  await check('the main window is no lighter than the dark background until its page first paints', async () => {
    await mainSampler.mapped();
    await waitFor('the start dialog', () => has('[data-screen-slot="startup-dialog"]'));
    await painted();
    const firstPaint = await waitFor('the first contentful paint', () => run(`
      const p = performance.getEntriesByName('first-contentful-paint')[0];
      return p ? performance.timeOrigin + p.startTime : null;`));
    const result = await mainSampler.stop();
    const before = result.samples.filter(([at]) => at < firstPaint);
    if (before.length < 5) throw new Error(`only ${before.length} samples before the first paint`);
    const since = (at) => Math.round(at - result.mapped);
    expectEqual(brightSamples(result, DARK, firstPaint).map(([at, level]) => [since(at), level]), [],
      `[ms after mapping, level] lighter than ${DARK} before the first paint at ${since(firstPaint)} ms, of ` +
      JSON.stringify(before.map(([at, level]) => [since(at), level])));
  });

  // Only a window with the keyboard focus shows where it is, so this runs under the window manager.
  await check('Tab shows a focus ring on the button it reaches, and the ring moves on with the focus', async () => {
    // From the start dialog's last button the dialog itself takes the focus round to the first;
    // from there on the focus moves as the keyboard moves it.
    await pressKeys(WD_KEYS.tab);
    await expectFocusRingFollowsTab();
  });

  let sampledDisplay = '';
  await check('a display window is black from its mapping until its page has painted, and after', async () => {
    const sampler = await sampleNextWindow('Live Display');
    expectEqual(await outcome(`kivo.invoke('open_display_window', {})`), { ok: 'live-display-1' }, 'label');
    await sampler.mapped();
    sampledDisplay = await waitFor('its browsing context', async () =>
      (await windowHandles()).find((h) => !known.includes(h)));
    known.push(sampledDisplay);
    await switchTo(sampledDisplay);
    await waitFor('the display view', () => has('[data-slot="live-display"]'));
    await painted();
    const paintedAt = Date.now();
    await sleep(300);
    const result = await sampler.stop();
    const [first, last] = [result.samples[0]?.[0], result.samples.at(-1)?.[0]];
    // The flashes this guards against lasted seconds; a loaded machine may take a while to
    // give the probe its first look at the new window.
    if (!(first - result.mapped < 1000 && last > paintedAt)) {
      throw new Error(`the samples do not span the mapping at ${result.mapped} to the painted page at ${paintedAt}: ` +
        JSON.stringify(result.samples));
    }
    expectEqual(brightSamples(result, BLACK), [], `samples lighter than black (brightest ${result.brightest})`);
    await switchTo(mainHandle);
  });

  await check('Space on the keyboard straight after "Open Display" fires the cue onto the displays', async () => {
    await switchTo(mainHandle);
    await openShowFromStartDialog();
    await enterPerformMode();
    const before = count(titles(), 'Live Display');
    await openDisplayFromPerformView();
    await waitFor('the new display window on screen', () => count(titles(), 'Live Display') === before + 1, 10000);
    // The window manager acts on a new window as it maps; give it the time a hand would.
    await sleep(500);
    const presses = [JSON.parse(x11('press-space')), JSON.parse(x11('press-space'))];
    expectEqual(presses.map((p) => p.focused), ['kivo', 'kivo'], 'the window with the keyboard focus');
    await waitFor('the cue in the top bar', () =>
      run(`return document.querySelector('[data-slot="perform-cue-display"]').textContent;`)
        .then((text) => text === CUES[0]), 5000);
    const opened = await waitFor('its browsing context', async () =>
      (await windowHandles()).find((h) => !known.includes(h)));
    known.push(opened);
    for (const handle of [opened, sampledDisplay]) {
      await switchTo(handle);
      await waitFor(`${CUES[0]} on a display`, async () => (await shownText()) === CUES[0], 5000);
    }
    await windowScreenshot(artifacts, 'display-after-keyboard-space');
  });

  await check('a right-click on a display window opens no menu and leaves every pixel of it as before', async () => {
    // One of the two displays, by its number: the stacking order, which lists them, changes.
    liveDisplay = x11json('ids', 'Live Display').ids[0];
    // On top, so that the click lands on it.
    x11('raise', liveDisplay);
    await sleep(500);
    const before = x11json('digest', liveDisplay);
    if (before.brightest < 200) throw new Error(`the display shows no cue before the click (brightest ${before.brightest})`);
    const menus = popups();
    x11('click', liveDisplay, String(Math.floor(before.width / 2)), String(Math.floor(before.height / 2)), '3');
    await sleep(500);
    expectEqual(popups(), menus, 'menus and other unmanaged windows on screen');
    const after = x11json('digest', liveDisplay);
    expectEqual(after.digest, before.digest, `the display's pixels (brightest ${before.brightest} before, ${after.brightest} after)`);
    // The click gave the display the keyboard; the operator goes back to the main window.
    await switchTo(mainHandle);
    x11('activate', 'kivo');
    await waitFor('the keyboard back in the main window', () => x11json('focused').focused === 'kivo', 5000);
  });

  // Another program's window, the main window and the other display, each dragged half off it.
  await check('a window moved half off a display leaves the display showing the whole cue at once', async () => {
    const otherDisplay = x11json('ids', 'Live Display').ids.find((id) => id !== liveDisplay);
    const covers = [[], ['kivo'], [otherDisplay]];
    for (let attempt = 1; attempt <= covers.length; ++attempt) {
      const seen = x11json('uncover', liveDisplay, ...covers[attempt - 1]);
      if (!seen.covered || seen.light === 0) {
        throw new Error(`the half to be uncovered showed no cue, or was never covered: ${JSON.stringify(seen)}`);
      }
      if (!(seen.restoredAfterMs >= 0 && seen.restoredAfterMs < 500)) {
        throw new Error(`run ${attempt}: the uncovered half still differs after 2 s in ${seen.differing} of ` +
          `${seen.of} pixels (${seen.reads} reads)`);
      }
    }
    await windowScreenshot(artifacts, 'display-after-uncover');
  });

  await check('the main window\'s part that another window uncovers is painted again at once', async () => {
    await switchTo(mainHandle);
    await painted();
    const seen = x11json('uncover', 'kivo');
    if (!seen.covered) throw new Error(`the covering window did not show over the main window: ${JSON.stringify(seen)}`);
    if (!(seen.restoredAfterMs >= 0 && seen.restoredAfterMs < 500)) {
      throw new Error(`the uncovered half still differs after 2 s in ${seen.differing} of ${seen.of} pixels`);
    }
  });

  await check('the window manager\'s close of the main window with text typed into an open field asks; "No" keeps all', async () => {
    await switchTo(mainHandle);
    await pressKeys(WD_KEYS.escape);
    await waitFor('the editor', () => has('[data-slot="show-editor"]'));
    // The show is clean (opened, then only performed); the typing is still in the open field.
    await clickXPath('//*[@data-slot="show-editor"]//h1');
    await waitFor('the title field', () => has('[data-slot="show-editor"] input'));
    await pressKeys('\uE010', ...' Storm'.split(''));
    await waitFor('the typing', () =>
      run(`return document.querySelector('[data-slot="show-editor"] input').value === 'The Tempest Storm';`));
    x11('close', 'kivo');
    // The question is answered "no" at once; the window would be gone well within this.
    await sleep(2000);
    const after = titles();
    expectEqual([count(after, 'kivo'), count(after, 'Live Display')], [1, 2], 'windows still open (main, displays)');
    expectEqual(await run(`return document.querySelector('[data-slot="show-editor"]').innerText.includes('Storm');`),
      true, 'the edit is still there');
    expectEqual(await run(`return document.querySelector('[data-slot="show-editor"] h1')?.textContent;`),
      'The Tempest Storm', 'the typing, committed as losing the focus would');
    await windowScreenshot(artifacts, 'after-close-refused');
  });

  await check('no key, mouse button or pointer menu reloads the main page or leaves it', async () => {
    await switchTo(mainHandle);
    await run('window.__stillThisPage = true;');
    const size = x11json('digest', 'kivo');
    const focused = x11json('keys', 'F5', 'ctrl+r', 'ctrl+shift+r', 'ctrl+F5', 'alt+Left', 'alt+Right', 'alt+Home',
      'XF86Reload', 'XF86Back', 'XF86Forward');
    expectEqual(focused.focused, 'kivo', 'the window that took the keys');
    // The back and forward buttons of a mouse, over the page's empty middle.
    for (const button of ['8', '9']) x11('click', 'kivo', String(Math.floor(size.width / 2)), String(size.height - 40), button);
    // Outside a text field there is no menu at all; with WebKit's own, Down and Enter chose Reload.
    const menus = popups();
    x11('click', 'kivo', String(Math.floor(size.width / 2)), String(size.height - 40), '3');
    await sleep(500);
    expectEqual(popups(), menus, 'menus open after a right-click outside a text field');
    await sleep(1000);
    expectEqual(await run('return window.__stillThisPage === true && location.href;'), 'kivo://localhost/index.html',
      'the page after the keys, buttons and right-click');
    expectEqual(await run(`return document.querySelector('[data-slot="show-editor"]').innerText.includes('Storm');`),
      true, 'the unsaved edit is still there');
  });

  await check('the real Save dialog is modal for the main window: a click and a key behind it do nothing', async () => {
    await switchTo(mainHandle);
    await run(`window.__inputsBehind = 0;
      for (const type of ['keydown', 'mousedown', 'click']) addEventListener(type, () => { window.__inputsBehind += 1; }, true);`);
    await clickButton('Save As');
    const dialogs = await waitFor('the save dialog', () => {
      const found = x11json('transients', 'kivo').transients;
      return found.length > 0 && found;
    }, 10000);
    expectEqual(dialogs.map((d) => d.modal), [true], 'windows transient for the main window, modal');
    await run('window.__inputsBehind = 0;');
    const size = x11json('digest', 'kivo');
    x11('click', 'kivo', String(Math.floor(size.width / 2)), String(Math.floor(size.height / 2)), '1');
    x11('keys', 'x', 'Delete');
    await sleep(500);
    expectEqual(await run('return window.__inputsBehind;'), 0, 'clicks and keys that reached the page behind the dialog');
    // Its Cancel button, by its mnemonic (what was typed went into the dialog's own search).
    x11('activate', dialogs[0].id);
    await waitFor('the keyboard on the dialog', () => x11json('focused').focused === dialogs[0].title, 5000);
    x11('keys', 'alt+c');
    await waitFor('the dialog to close', () => x11json('transients', 'kivo').transients.length === 0, 10000);
    expectEqual(await run(`return document.querySelector('[data-slot="show-editor"]').innerText.includes('Storm');`),
      true, 'the show after the cancelled dialog');
  });

  await check('"Yes" to the same question, asked modal over the main window, closes it and ends the program', async () => {
    x11('close', 'kivo');
    const questions = await waitFor('the close question', () => {
      const found = x11json('transients', 'kivo').transients;
      return found.length > 0 && found;
    }, 10000);
    expectEqual(questions.map((d) => d.modal), [true], 'windows transient for the main window, modal');
    x11('activate', questions[0].id);
    await waitFor('the keyboard on the question', () => x11json('focused').focused === questions[0].title, 5000);
    x11('keys', 'alt+y');
    await waitFor('every window of the program to go', () => {
      const left = titles();
      return count(left, 'kivo') === 0 && count(left, 'Live Display') === 0;
    }, 10000);
  });
  await endSession();

  await check('with a clean show the main window closes at once, without a question', async () => {
    // A new run of the program; its first dialog answer is the open dialog's, so a question
    // here would be answered "no" and keep the window.
    await startSession(program);
    await waitFor('the start dialog', () => has('[data-screen-slot="startup-dialog"]'));
    await painted();
    x11('close', 'kivo');
    await waitFor('the main window to go', () => count(titles(), 'kivo') === 0, 10000);
  });
  await endSession();
}

await runChecks('windows e2e', main);
