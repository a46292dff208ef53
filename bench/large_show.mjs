#!/usr/bin/env node
// Long shows in the real program (kivo-e2e under Xvfb, driven through WebKitWebDriver), for
// shows of 1,000, 10,000 and 100,000 cues, each in a program of its own:
//   open:   from the click on Open Show (the scripted open dialog answers at once) to the first
//           frame after the editor shows the first section; and, beside it, the native part
//           alone: a second load_show of the same file called from a script, to its answer;
//   memory: the resident memory of the main window's web process then;
//   edit:   from the release of Enter in the field of the last cue (reached by scrolling) to the
//           first frame after its new text is in the editor;
//   Space:  in perform mode, from the Space key-down in the main window (pressed through the X
//           server as a keyboard would) to the fired cue's text in the DOM of each of three
//           display windows, median and 95th percentile.
// Every figure is printed beside the same figure for the 1,000-cue show of the same run. The
// timestamps are taken in the pages, on the one wall clock the windows share.
//
// usage: node large_show.mjs PATH/TO/kivo-e2e PATH/TO/bench_keys [FIRES] [SIZES]
//   SIZES: cue counts joined by commas, 1000,10000,100000 by default (the first is the reference)

import { readdirSync, readFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  children, clickButton, clickXPath, endSession, pressKeys, requireFiles, run, runAsync, scratchFolder, startDriver,
  startSession, startXvfb, stopAll, switchTo, waitFor,
} from '../tests/e2e/driver.mjs';
import { keyboardFor, openDisplays, untilShownEverywhere } from './operator.mjs';
import { largeCueText, writeLargeShow } from '../tests/e2e/large_shows.mjs';
import { has } from '../tests/e2e/pages.mjs';

const program = path.resolve(process.argv[2] ?? '');
const keysHelper = path.resolve(process.argv[3] ?? '');
const FIRES = Number(process.argv[4] ?? 100);
const SIZES = (process.argv[5] ?? '1000,10000,100000').split(',').map(Number);
const EDITS = 5;
const DISPLAYS = 3;
requireFiles(program, keysHelper);

const work = scratchFolder('kivo-large-show-');
const now = 'performance.timeOrigin + performance.now()';

// In the main window, before Open Show: the click, and the first frame after the first
// section's title is in the editor.
const RECORD_OPEN = `window.__open = {};
  document.addEventListener('click', () => { window.__open.clicked ??= ${now}; }, { capture: true, once: true });
  const seen = new MutationObserver(() => {
    if (!document.querySelector('[data-slot="show-editor"] section h2')) return;
    seen.disconnect();
    window.__open.shown = ${now};
    requestAnimationFrame(() => { window.__open.frame = ${now}; });
  });
  seen.observe(document.body, { subtree: true, childList: true });`;
// In the main window, for each edit: the release of Enter, and the first frame after the text.
const RECORD_EDIT = `window.__edit = {};
  const text = arguments[0];
  window.addEventListener('keyup', (e) => { if (e.key === 'Enter') window.__edit.enter ??= ${now}; }, { capture: true, once: true });
  const seen = new MutationObserver(() => {
    const shown = [...document.querySelectorAll('[data-screen-slot="cue-row"] [data-slot="inline-editor"]')]
      .some((e) => e.textContent === text);
    if (!shown) return;
    seen.disconnect();
    window.__edit.shown = ${now};
    requestAnimationFrame(() => { window.__edit.frame = ${now}; });
  });
  seen.observe(document.body, { subtree: true, childList: true, characterData: true });`;
// In a display: the moment each new text is in the DOM.
const RECORD_TEXTS = `window.__shown = [];
  new MutationObserver(() => {
    const p = document.querySelector('[data-slot="live-display-text"]');
    const text = p ? p.textContent : null;
    if (window.__shown.length === 0 || window.__shown.at(-1)[0] !== text) window.__shown.push([text, ${now}]);
  }).observe(document.body, { subtree: true, childList: true, characterData: true });`;
// In the main window, ahead of the page's own key handling.
const RECORD_SPACE = `window.__spaces = [];
  window.addEventListener('keydown', (e) => { if (e.code === 'Space') window.__spaces.push(${now}); }, true);`;

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const rank = (p) => sorted[Math.max(0, Math.ceil(p * sorted.length) - 1)];
  return { median: rank(0.5), p95: rank(0.95), max: sorted.at(-1), count: sorted.length };
}

/** Resident memory in MB of the web processes that `root` started, found through /proc. */
function webProcessMemory(root) {
  const parents = new Map();
  const names = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
      parents.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
    } catch {
      // gone meanwhile
    }
  }
  const descends = (pid) => {
    for (let at = pid; at > 1; at = parents.get(at) ?? 0) if (at === root) return true;
    return false;
  };
  let kb = 0;
  for (const [pid, name] of names) {
    if (!name.startsWith('WebKitWebProces') || !descends(pid)) continue;
    try {
      kb += Number(readFileSync(`/proc/${pid}/status`, 'utf8').match(/^VmRSS:\s+(\d+)/m)?.[1] ?? 0);
    } catch {
      // gone meanwhile
    }
  }
  return kb / 1024;
}

const ENTER = '\uE007';
const END = '\uE010';

async function scrollToEndUntil(what, scroller, done) {
  await waitFor(what, async () => {
    await run(`const s = ${scroller}; s.scrollTo(0, (s.scrollHeight ?? document.documentElement.scrollHeight) + 1e6);`);
    return done();
  }, 30000);
}

/** One program, one show of `cues` cues: every figure of that size. */
async function measure(display, cues) {
  const showPath = path.join(work, `show-${cues}.kivo`);
  let lastText = writeLargeShow(showPath, cues);
  const driver = await startDriver(display, { KIVO_E2E_DIALOGS: JSON.stringify([{ open: showPath }, { open: showPath }]) });
  const mainHandle = await startSession(program);

  await run(RECORD_OPEN);
  await clickButton('Open Show');
  const open = await waitFor('the first section', async () => {
    const o = await run('return window.__open');
    return o.frame !== undefined && o;
  }, 120000);
  const memory = webProcessMemory(driver.pid);
  const native = await runAsync(`const at = ${now};
    kivo.invoke('load_show', {}).then(() => done(${now} - at), (e) => done(String(e)));`);
  if (typeof native !== 'number') throw new Error(`load_show failed: ${native}`);

  const editorHas = (text) => run(
    `return [...document.querySelectorAll('[data-screen-slot="cue-row"] [data-slot="inline-editor"]')].some((e) => e.textContent === arguments[0]);`,
    [text]);
  await scrollToEndUntil('the last cue', 'window', () => editorHas(lastText));
  const edits = [];
  for (let i = 1; i <= EDITS; i++) {
    const edited = `${lastText} ${i}`;
    await clickXPath(`//*[@data-screen-slot="cue-row"]//span[normalize-space()=${JSON.stringify(lastText)}]`);
    await waitFor('the cue field', () => has('[data-screen-slot="cue-row"] input'));
    await pressKeys(END, ...` ${i}`);
    await run(RECORD_EDIT, [edited]);
    await pressKeys(ENTER);
    const e = await waitFor('the edited cue', async () => {
      const got = await run('return window.__edit');
      return got.frame !== undefined && got;
    }, 10000);
    edits.push(e.frame - e.enter);
    lastText = edited;
  }

  const perform = await runAsync(`const at = ${now};
    const seen = new MutationObserver(() => {
      if (!document.querySelector('[data-screen-slot="perform-cue-row"]')) return;
      seen.disconnect();
      requestAnimationFrame(() => done(${now} - at));
    });
    seen.observe(document.body, { subtree: true, childList: true });
    document.querySelector('[aria-label="Switch to perform mode"]').click();`);
  await waitFor('the perform view', () => has('[data-slot="perform-view"]'));
  const displays = await openDisplays(mainHandle, DISPLAYS, RECORD_TEXTS);
  await switchTo(mainHandle);
  await run(RECORD_SPACE);
  const press = keyboardFor(display, keysHelper);
  await press('space');
  await untilShownEverywhere(displays, null);
  for (let i = 1; i <= FIRES; i++) {
    await press('space');
    await untilShownEverywhere(displays, largeCueText(i));
  }
  await switchTo(mainHandle);
  const spaces = (await run('return window.__spaces')).slice(1);
  const logs = [];
  for (const handle of displays) {
    await switchTo(handle);
    logs.push(await run('return window.__shown'));
  }
  const latencies = [];
  spaces.forEach((at, i) => {
    const arrivals = logs.map((log) => log.find(([text]) => text === largeCueText(i + 1))?.[1]);
    if (arrivals.every((t) => t !== undefined)) latencies.push(Math.max(...arrivals) - at);
  });

  press.close();
  await endSession();
  driver.kill('SIGTERM');
  await new Promise((resolve) => driver.once('exit', resolve));
  return {
    cues,
    open: open.frame - open.clicked,
    native,
    memory,
    edit: summary(edits),
    perform,
    space: summary(latencies),
  };
}

const loadAtStart = os.loadavg().map((l) => l.toFixed(1)).join(' ');

async function main() {
  const display = await startXvfb();
  const results = [];
  for (const cues of SIZES) results.push(await measure(display, cues));
  const [reference] = results;
  const ms = (v) => `${v.toFixed(1)} ms`;
  const beside = (v, r, unit = ms) => `${unit(v)} (${reference.cues}: ${unit(r)}, x${r > 0 ? (v / r).toFixed(2) : 'n/a'})`;
  const mb = (v) => `${v.toFixed(0)} MB`;
  console.log(`large_show: shows of ${SIZES.join(', ')} cues, each in a program of its own; ${FIRES} fires onto ${DISPLAYS} displays`);
  for (const r of results) {
    console.log(`  ${r.cues} cues:`);
    console.log(`    open, Open Show click to the first section drawn: ${beside(r.open, reference.open)}`);
    console.log(`      load_show alone, call to answer (dialog, read, check, hand-over): ${beside(r.native, reference.native)}`);
    console.log(`    web process resident memory then:  ${beside(r.memory, reference.memory, mb)}`);
    console.log(`    edit of the last cue, Enter to the text drawn: median ${beside(r.edit.median, reference.edit.median)}  max ${ms(r.edit.max)}`);
    console.log(`    entering perform mode to the list drawn:       ${beside(r.perform, reference.perform)}`);
    console.log(`    Space to the text in all ${DISPLAYS} displays: median ${beside(r.space.median, reference.space.median)}`);
    console.log(`                                          p95 ${beside(r.space.p95, reference.space.p95)}  max ${ms(r.space.max)}  (${r.space.count} fires)`);
  }
  const aims = [
    ['10,000 cues open within 1 s', results.find((r) => r.cues === 10000), (r) => r.open <= 1000],
    ['100,000 cues open within 3 s', results.find((r) => r.cues === 100000), (r) => r.open <= 3000],
    ['100,000 cues under 400 MB', results.find((r) => r.cues === 100000), (r) => r.memory < 400],
  ];
  for (const [aim, r, met] of aims) if (r) console.log(`  aim: ${aim}: ${met(r) ? 'met' : 'not met'}`);
  console.log(`  aim: an edit within 50 ms at every size: ${results.every((r) => r.edit.max <= 50) ? 'met' : 'not met'}`);
  console.log(`  aim: Space p95 within 16 ms at every size: ${results.every((r) => r.space.p95 <= 16) ? 'met' : 'not met'}`);
  console.log(`  (page clocks tick in whole milliseconds in WebKit; load average at start ${loadAtStart}, at end ${os.loadavg().map((l) => l.toFixed(1)).join(' ')})`);
}

try {
  await main();
} catch (error) {
  console.error(`large_show failed: ${error.message}`);
  for (const child of children) if (child.errors?.()) console.error(`--- ${child.spawnfile} said:\n${child.errors()}`);
  process.exitCode = 1;
}
stopAll();
