#!/usr/bin/env node
// Cue latency in the real program (kivo-e2e under Xvfb, set up through WebKitWebDriver): from the
// Space key-down in the main window to the fired cue's text in each of three display windows,
// twice: when the text is in the display's DOM, and when it has reached the screen, taken as the
// frame after the change (two animation frames after the DOM change, timed in the display's
// page). Space goes through the X server as a keyboard's would (the XTEST helper), one press
// every 300 to 500 ms as an operator presses, with nothing else driving the program meanwhile;
// all timestamps are taken in the pages, on the one wall clock the windows share. Prints the
// median, 95th percentile and maximum over the fires, per display and for all three, and the
// same figures for a reference run in the same program at the same pace: the bare "cue-fired"
// broadcast, sent from a script in the main window, so the ratio shows what the key handling
// and the perform view add. Beside each run: the CPU time of the program's processes (the
// shell and its web processes) and the load average.
//
// usage: node cue_latency.mjs PATH/TO/kivo-e2e PATH/TO/bench_keys [FIRES]

import { execFileSync, spawn } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  children, endSession, requireFiles, run, scratchFolder, sleep, startDriver, startSession, stopAll, switchTo,
  waitFor,
} from '../tests/e2e/driver.mjs';
import { keyboardFor, openDisplays, untilShownEverywhere } from './operator.mjs';
import {
  enterPerformMode, openShowFromStartDialog,
} from '../tests/e2e/pages.mjs';

const program = path.resolve(process.argv[2] ?? '');
const keysHelper = path.resolve(process.argv[3] ?? '');
const FIRES = Number(process.argv[4] ?? 200);
const DISPLAYS = 3;
const FRAME_MS = 16;
const PACE_MS = [300, 500];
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
// In a display: [text, in the DOM, the frame after], recorded as the DOM changes.
const RECORD_TEXTS = `window.__shown = [];
  new MutationObserver(() => {
    const p = document.querySelector('[data-slot="live-display-text"]');
    const text = p ? p.textContent : null;
    if (window.__shown.length > 0 && window.__shown.at(-1)[0] === text) return;
    const entry = [text, ${now}, null];
    window.__shown.push(entry);
    requestAnimationFrame(() => requestAnimationFrame(() => { entry[2] = ${now}; }));
  }).observe(document.body, { subtree: true, childList: true, characterData: true });`;
// In the main window, ahead of the page's own key handling (capture on the window).
const RECORD_SPACE = `window.__spaces = [];
  window.addEventListener('keydown', (e) => { if (e.code === 'Space') window.__spaces.push(${now}); }, true);`;

function summary(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const rank = (p) => sorted[Math.max(0, Math.ceil(p * sorted.length) - 1)];
  return { median: rank(0.5), p95: rank(0.95), max: sorted.at(-1), count: sorted.length };
}
const ms = (value) => (value === undefined ? '   n/a' : `${value.toFixed(1).padStart(6)}`);
const figures = (values) => {
  const s = summary(values);
  return `median ${ms(s.median)}  p95 ${ms(s.p95)}  max ${ms(s.max)}`;
};
const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : 'n/a');
const pace = () => sleep(PACE_MS[0] + Math.random() * (PACE_MS[1] - PACE_MS[0]));

/**
 * Per fire, the latency into each display, to the DOM and to the frame after, from the sent
 * times and the texts each display logged; a fire whose text came after the next one was sent
 * is counted as overlapping.
 */
function latencies(sent, logs, textOf) {
  const dom = { perDisplay: logs.map(() => []), allThree: [] };
  const frame = { perDisplay: logs.map(() => []), allThree: [] };
  const missing = [];
  let overlapping = 0;
  sent.forEach((at, i) => {
    const arrivals = logs.map((log) => log.find(([text]) => text === textOf(i)));
    const lost = arrivals.findIndex((entry) => entry === undefined || entry[2] === null);
    if (lost >= 0) {
      missing.push(`${JSON.stringify(textOf(i))} on live-display-${lost + 1}`);
      return;
    }
    arrivals.forEach(([, inDom, onScreen], d) => {
      dom.perDisplay[d].push(inDom - at);
      frame.perDisplay[d].push(onScreen - at);
    });
    const last = Math.max(...arrivals.map(([, , onScreen]) => onScreen));
    dom.allThree.push(Math.max(...arrivals.map(([, inDom]) => inDom)) - at);
    frame.allThree.push(last - at);
    if (i + 1 < sent.length && last > sent[i + 1]) overlapping += 1;
  });
  return { dom, frame, missing, overlapping };
}

/** CPU seconds (user + system) of a process and each of its descendants, by pid, from /proc. */
function treeCpuSeconds(root) {
  const found = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const command = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      found.set(Number(name), { parent: Number(fields[1]), command, ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // gone meanwhile
    }
  }
  const perSecond = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());
  const tree = new Map();
  for (const [pid, { command, ticks }] of found) {
    for (let p = pid; p > 1; p = found.get(p)?.parent ?? 0) {
      if (p === root) {
        tree.set(pid, { command, seconds: ticks / perSecond });
        break;
      }
    }
  }
  return tree;
}

/** What the processes spent between two readings: in all, and per process in the order they started. */
function cpuSpent(before, after) {
  const parts = [...after].sort(([a], [b]) => a - b).map(([pid, { command, seconds }]) => ({
    command, seconds: seconds - (before.get(pid)?.seconds ?? 0),
  }));
  return { total: parts.reduce((sum, p) => sum + p.seconds, 0), parts };
}

const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

/** Xvfb on a display that it finds free itself (-displayfd); answers ":N". */
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-noreset'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  children.push(xvfb);
  let number = '';
  xvfb.stdio[3].on('data', (chunk) => { number += chunk; });
  await waitFor('Xvfb to pick a display', () => number.includes('\n') || xvfb.exitCode !== null, 20000);
  if (!number.includes('\n')) throw new Error('Xvfb did not start');
  return `:${number.trim()}`;
}

async function collect(displays) {
  const logs = [];
  for (const handle of displays) {
    await switchTo(handle);
    await waitFor('the last frame', () => run('return window.__shown.every(([, , frame]) => frame !== null)'), 10000);
    logs.push(await run('const log = window.__shown; window.__shown = []; return log;'));
  }
  return logs;
}

/** Runs `fire(i)` FIRES times at the operator's pace; answers the run's CPU, wall time and load. */
async function pacedRun(programPid, fire) {
  const load = loadAverage();
  const cpuBefore = treeCpuSeconds(programPid);
  const started = Date.now();
  for (let i = 0; i < FIRES; i++) {
    await pace();
    await fire(i);
  }
  return { load, cpu: cpuSpent(cpuBefore, treeCpuSeconds(programPid)), wall: (Date.now() - started) / 1000 };
}

function report(title, result, cost) {
  console.log(`  ${title}  (CPU of the program's processes ${cost.cpu.total.toFixed(1)} s over ${cost.wall.toFixed(1)} s;`
    + ` load average ${cost.load} at its start)`);
  const busy = cost.cpu.parts.filter((p) => p.seconds >= 0.05);
  console.log(`    CPU by process, in the order they started: ${busy.map((p) => `${p.command} ${p.seconds.toFixed(1)} s`).join(', ')}`);
  console.log(`    ${''.padEnd(17)} ${'to the DOM (ms)'.padEnd(38)} to the frame after (ms)`);
  console.log(`    all ${DISPLAYS} displays:  ${figures(result.dom.allThree)}   ${figures(result.frame.allThree)}`);
  result.dom.perDisplay.forEach((values, d) => {
    console.log(`    live-display-${d + 1}:  ${figures(values)}   ${figures(result.frame.perDisplay[d])}`);
  });
  const measured = result.dom.allThree.length;
  console.log(`    ${measured} of ${FIRES} fires measured; ${result.overlapping} still drawing when the next was sent`);
  if (result.missing.length > 0) console.log(`    never shown: ${result.missing.join(', ')}`);
}

async function main() {
  const display = await startXvfb();
  const driver = await startDriver(display, { KIVO_E2E_DIALOGS: JSON.stringify([{ open: showPath }]) });
  const mainHandle = await startSession(program);
  await openShowFromStartDialog();
  await enterPerformMode();
  const displays = await openDisplays(mainHandle, DISPLAYS, RECORD_TEXTS);

  // The first Space only highlights the first cue (and blanks the displays); each later one fires.
  await switchTo(mainHandle);
  await run(RECORD_SPACE);
  const pressSpace = keyboardFor(display, keysHelper);
  await pressSpace();
  await untilShownEverywhere(displays, null);
  const xSent = [];
  const keyCost = await pacedRun(driver.pid, async () => { xSent.push(await pressSpace()); });
  await untilShownEverywhere(displays, cueText(FIRES));
  await switchTo(mainHandle);
  const spaces = await run('return window.__spaces');
  if (spaces.length !== FIRES + 1) throw new Error(`${spaces.length} Space key-downs for ${FIRES + 1} presses`);
  const fired = latencies(spaces.slice(1), await collect(displays), (i) => cueText(i + 1));
  const inputDelay = spaces.slice(1).map((at, i) => at - xSent[i]);

  const refText = (i) => `Reference ${i}`;
  const sent = [];
  await switchTo(mainHandle);
  const refCost = await pacedRun(driver.pid, async (i) => {
    sent.push(await run(`const at = ${now}; window.__KIVO__.emit('cue-fired', { cueText: arguments[0] }); return at;`,
      [refText(i)]));
  });
  await untilShownEverywhere(displays, refText(FIRES - 1));
  const reference = latencies(sent, await collect(displays), refText);

  console.log(`cue_latency: ${FIRES} fires onto ${DISPLAYS} display windows, one every ${PACE_MS.join('–')} ms;`
    + ' the text in each display\'s DOM and in the frame after (two animation frames later)');
  report('Space key-down in main to each display', fired, keyCost);
  report('reference, bare broadcast from main\'s script', reference, refCost);
  const [keyDom, refDom] = [summary(fired.dom.allThree), summary(reference.dom.allThree)];
  const [keyFrame, refFrame] = [summary(fired.frame.allThree), summary(reference.frame.allThree)];
  console.log(`  ratio key path / reference, all ${DISPLAYS} displays: to the DOM median ${ratio(keyDom.median, refDom.median)}`
    + ` p95 ${ratio(keyDom.p95, refDom.p95)}; to the frame median ${ratio(keyFrame.median, refFrame.median)}`
    + ` p95 ${ratio(keyFrame.p95, refFrame.p95)}`);
  console.log(`  key sent through X to the key-down in main: ${figures(inputDelay)} (not in the figures above)`);
  console.log(`  aim: p95 within one frame (${FRAME_MS} ms) to the DOM: ${keyDom.p95 <= FRAME_MS ? 'met' : 'not met'}`
    + ` (${keyDom.p95.toFixed(1)} ms); to the frame after, on Xvfb's software drawing: p95 ${keyFrame.p95.toFixed(1)} ms`);
  console.log(`  (page clocks tick in whole milliseconds in WebKit; load average at the end ${loadAverage()})`);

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
