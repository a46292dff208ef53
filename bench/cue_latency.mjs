#!/usr/bin/env node
// Cue latency in the real program (kivo-e2e under Xvfb, set up through WebKitWebDriver): from the
// Space key-down in the main window to the fired cue's text being in the DOM of each of three
// display windows. Space goes through the X server as a keyboard's would (the XTEST helper), and
// both timestamps are taken in the pages, on the one wall clock the windows share. Each fire
// waits until every display shows its cue, so fires never overlap. Prints the median and the
// 95th percentile over the fires, and the same figures for a reference run in the same program:
// the bare "cue-fired" broadcast, sent from a script in the main window, to the text in the
// displays, so the ratio shows what the key handling and the perform view add.
//
// usage: node cue_latency.mjs PATH/TO/kivo-e2e PATH/TO/bench_cue_latency_keys [FIRES]

import { execFileSync, spawn } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { createInterface } from 'node:readline';
import os from 'node:os';
import path from 'node:path';
import {
  children, endSession, requireFiles, run, scratchFolder, startDriver, startSession, startXvfb, stopAll,
  switchTo, waitFor,
} from '../tests/e2e/driver.mjs';
import {
  enterPerformMode, openDisplayFromPerformView, openedWindow, openShowFromStartDialog, shownText,
} from '../tests/e2e/pages.mjs';

const program = path.resolve(process.argv[2] ?? '');
const keysHelper = path.resolve(process.argv[3] ?? '');
const FIRES = Number(process.argv[4] ?? 200);
const DISPLAYS = 3;
const FRAME_MS = 16;
requireFiles(program, keysHelper);

const work = scratchFolder('kivo-cue-latency-');
const cueText = (i) => `Cue ${i} of ${FIRES}: the quick brown fox jumps over the lazy dog`;
const showPath = path.join(work, 'latency.kivo');
writeFileSync(showPath, JSON.stringify({
  format: 'kivo',
  version: 0,
  show: {
    title: 'Latency',
    description: '',
    sections: [{
      id: 'scene', title: 'Scene 1', sections: [],
      cues: Array.from({ length: FIRES }, (_, i) => ({ id: `cue-${i + 1}`, text: cueText(i + 1) })),
    }],
  },
}));

const now = 'performance.timeOrigin + performance.now()';
// In a display: the moment each new text is in the DOM, recorded as the DOM changes.
const RECORD_TEXTS = `window.__shown = [];
  new MutationObserver(() => {
    const p = document.querySelector('[data-slot="live-display-text"]');
    const text = p ? p.textContent : null;
    if (window.__shown.length === 0 || window.__shown.at(-1)[0] !== text) window.__shown.push([text, ${now}]);
  }).observe(document.body, { subtree: true, childList: true, characterData: true });`;
// In the main window, ahead of the page's own key handling (capture on the window).
const RECORD_SPACE = `window.__spaces = [];
  window.addEventListener('keydown', (e) => { if (e.code === 'Space') window.__spaces.push(${now}); }, true);`;

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const rank = (p) => sorted[Math.max(0, Math.ceil(p * sorted.length) - 1)];
  return { median: rank(0.5), p95: rank(0.95), max: sorted.at(-1), count: sorted.length };
}
const ms = (value) => `${value.toFixed(1)} ms`;

/** Per fire, the latency into each display, from the sent times and the texts each display logged. */
function latencies(sent, logs, textOf) {
  const perDisplay = logs.map(() => []);
  const allThree = [];
  const missing = [];
  sent.forEach((at, i) => {
    const arrivals = logs.map((log) => log.find(([text]) => text === textOf(i))?.[1]);
    if (arrivals.some((t) => t === undefined)) {
      missing.push(`${JSON.stringify(textOf(i))} on live-display-${arrivals.findIndex((t) => t === undefined) + 1}`);
      return;
    }
    arrivals.forEach((t, d) => perDisplay[d].push(t - at));
    allThree.push(Math.max(...arrivals) - at);
  });
  return { perDisplay, allThree, missing };
}

/** Space on the keyboard of the X window titled "kivo"; each call resolves once the press is sent. */
function keyboardFor(display) {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: display } }).toString();
  const line = tree.split('\n').find((l) => /^\s+0x[0-9a-f]+ "kivo":/.test(l));
  if (!line) throw new Error('no window titled kivo on the screen');
  const helper = spawn(keysHelper, [line.trim().split(' ')[0]], {
    env: { ...process.env, DISPLAY: display }, stdio: ['pipe', 'pipe', 'inherit'],
  });
  children.push(helper);
  const answers = createInterface({ input: helper.stdout })[Symbol.asyncIterator]();
  return async () => {
    helper.stdin.write('\n');
    const { done } = await answers.next();
    if (done) throw new Error('the key helper stopped');
  };
}

async function untilShownEverywhere(displays, text) {
  for (const handle of displays) {
    await switchTo(handle);
    await waitFor(`${JSON.stringify(text)} on a display`, async () => (await shownText()) === text, 10000);
  }
}

async function collect(displays) {
  const logs = [];
  for (const handle of displays) {
    await switchTo(handle);
    logs.push(await run('const log = window.__shown; window.__shown = []; return log;'));
  }
  return logs;
}

const loadAtStart = os.loadavg().map((l) => l.toFixed(1)).join(' ');

async function main() {
  const display = await startXvfb();
  const driver = await startDriver(display, { KIVO_E2E_DIALOGS: JSON.stringify([{ open: showPath }]) });
  const mainHandle = await startSession(program);
  await openShowFromStartDialog();
  await enterPerformMode();
  const known = [mainHandle];
  const displays = [];
  for (let d = 0; d < DISPLAYS; d++) {
    await switchTo(mainHandle);
    await openDisplayFromPerformView();
    displays.push(await openedWindow(known));
    await run(RECORD_TEXTS);
  }

  // The first Space only highlights the first cue (and blanks the displays); each later one fires.
  await switchTo(mainHandle);
  await run(RECORD_SPACE);
  const pressSpace = keyboardFor(display);
  await pressSpace();
  await untilShownEverywhere(displays, null);
  for (let i = 1; i <= FIRES; i++) {
    await pressSpace();
    await untilShownEverywhere(displays, cueText(i));
  }
  await switchTo(mainHandle);
  const spaces = await run('return window.__spaces');
  if (spaces.length !== FIRES + 1) throw new Error(`${spaces.length} Space key-downs for ${FIRES + 1} presses`);
  const fired = latencies(spaces.slice(1), await collect(displays), (i) => cueText(i + 1));

  const refText = (i) => `Reference ${i}`;
  const sent = [];
  for (let i = 0; i < FIRES; i++) {
    await switchTo(mainHandle);
    sent.push(await run(`const at = ${now}; window.__KIVO__.emit('cue-fired', { cueText: arguments[0] }); return at;`,
      [refText(i)]));
    await untilShownEverywhere(displays, refText(i));
  }
  const reference = latencies(sent, await collect(displays), refText);

  const key = summary(fired.allThree);
  const ref = summary(reference.allThree);
  console.log(`cue_latency: ${FIRES} fires onto ${DISPLAYS} display windows, Space key-down in main to the text in each display's DOM`);
  console.log(`  all ${DISPLAYS} displays:  median ${ms(key.median)}  p95 ${ms(key.p95)}  max ${ms(key.max)}  (${key.count} fires measured)`);
  fired.perDisplay.forEach((values, d) => {
    const s = summary(values);
    console.log(`  live-display-${d + 1}:    median ${ms(s.median)}  p95 ${ms(s.p95)}  max ${ms(s.max)}`);
  });
  console.log(`  reference, bare broadcast from main's script to all ${DISPLAYS} displays: median ${ms(ref.median)}  p95 ${ms(ref.p95)}  max ${ms(ref.max)}`);
  const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : 'n/a');
  console.log(`  ratio key path / reference: median ${ratio(key.median, ref.median)}  p95 ${ratio(key.p95, ref.p95)}`);
  console.log(`  aim: p95 within one frame (${FRAME_MS} ms): ${key.p95 <= FRAME_MS ? 'met' : 'not met'}`);
  for (const [run, { missing }] of [['fired', fired], ['reference', reference]]) {
    if (missing.length > 0) console.log(`  ${run}: never shown: ${missing.join(', ')}`);
  }
  console.log(`  (page clocks tick in whole milliseconds in WebKit; load average at start ${loadAtStart})`);

  await endSession();
  driver.kill('SIGTERM');
}

try {
  await main();
} catch (error) {
  console.error(`cue_latency failed: ${error.message}`);
  process.exitCode = 1;
}
stopAll();
