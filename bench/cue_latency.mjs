#!/usr/bin/env node
// Cue latency and the cost of a press in the real program (kivo-e2e under Xvfb and openbox, set
// up through WebKitWebDriver), at a show's pace: one press every 5 to 10 seconds, each followed
// by the time the program takes to go quiet again, so that all the work a press sets off (an
// animation that runs on after it, too) is counted with it, the last one's included.
//
// Two kinds of press take turns, one of each per round (which goes first alternates):
//   - Space, pressed in the main window as a keyboard would (the XTEST helper): the perform
//     view fires the highlighted cue onto three display windows;
//   - the reference: the bare "cue-fired" broadcast, sent from a script in the main window.
// The display windows are placed beside the main window, not over it, as on a show machine.
// Per press: the CPU time of the main window's web process and of all the program's processes
// until it is quiet again, and the latency from the key-down (or the send) to the text in each
// display's DOM and to the frame after it (two animation frames later, timed in the display's
// page); all timestamps are taken in the pages, on the one wall clock the windows share.
//
// usage: node cue_latency.mjs PATH/TO/kivo-e2e PATH/TO/bench_keys [ROUNDS]

import { execFileSync, spawn } from 'node:child_process';
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  children, endSession, requireFiles, run, scratchFolder, sleep, start, startDriver, startSession, stopAll, switchTo,
  waitFor, wd, session,
} from '../tests/e2e/driver.mjs';
import { keyboardFor, openDisplays, untilShownEverywhere } from './operator.mjs';
import {
  enterPerformMode, openShowFromStartDialog,
} from '../tests/e2e/pages.mjs';

const program = path.resolve(process.argv[2] ?? '');
const keysHelper = path.resolve(process.argv[3] ?? '');
const ROUNDS = Number(process.argv[4] ?? 10);
const DISPLAYS = 3;
const FRAME_MS = 16;
// An operator's pace: the next press comes 5 to 10 seconds after the last.
const PACE_MS = [5000, 10000];
// Quiet: the main window's web process spent less than this share of one core over the last second.
const QUIET_SHARE = 0.02;
const QUIET_WINDOW_MS = 1000;
// A press whose work has not ended after this long is counted up to here.
const SETTLE_LIMIT_MS = 30000;
const CPU_AIM_S = 0.3;
// The main window at the top left, the display windows in a column to its right.
const SCREEN = { width: 2200, height: 2300 };
const MAIN_WIDTH = 800;
const DISPLAY_HEIGHT = 720;
requireFiles(program, keysHelper);

const work = scratchFolder('kivo-cue-latency-');
// A show as long as a play's, so that the list scrolls as each fired cue goes to its top.
const CUES = Math.max(ROUNDS + 1, 400);
const cueText = (i) => `Cue ${i} of ${CUES}: the quick brown fox jumps over the lazy dog`;
const refText = (i) => `Reference ${i}`;
const showPath = path.join(work, 'latency.kivo');
writeFileSync(showPath, JSON.stringify({
  format: 'kivo',
  version: 0,
  show: {
    title: 'Latency',
    description: '',
    sections: [{
      id: 'scene', title: 'Scene 1', sections: [],
      cues: Array.from({ length: CUES }, (_, i) => ({ id: `cue-${i + 1}`, text: cueText(i + 1) })),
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
const mean = (values) => values.reduce((sum, v) => sum + v, 0) / Math.max(1, values.length);
const ratio = (a, b) => (b > 0 ? (a / b).toFixed(2) : 'n/a');

/**
 * Per fire, the latency into each display, to the DOM and to the frame after, from the sent
 * times and the texts each display logged.
 */
function latencies(sent, logs, textOf) {
  const dom = { perDisplay: logs.map(() => []), allThree: [] };
  const frame = { perDisplay: logs.map(() => []), allThree: [] };
  const missing = [];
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
    dom.allThree.push(Math.max(...arrivals.map(([, inDom]) => inDom)) - at);
    frame.allThree.push(Math.max(...arrivals.map(([, , onScreen]) => onScreen)) - at);
  });
  return { dom, frame, missing };
}

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

/** CPU seconds (user + system) of a process and each of its descendants, by pid, from /proc. */
function treeCpuSeconds(root) {
  const found = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const command = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      found.set(Number(name), {
        parent: Number(fields[1]), command, ticks: Number(fields[11]) + Number(fields[12]), started: Number(fields[19]),
      });
    } catch {
      // gone meanwhile
    }
  }
  const tree = new Map();
  for (const [pid, { command, ticks, started }] of found) {
    for (let p = pid; p > 1; p = found.get(p)?.parent ?? 0) {
      if (p === root) {
        tree.set(pid, { command, seconds: ticks / TICKS_PER_SECOND, started });
        break;
      }
    }
  }
  return tree;
}

const spent = (before, after, pid) => (after.get(pid)?.seconds ?? 0) - (before.get(pid)?.seconds ?? 0);
const spentByAll = (before, after) => [...after.keys()].reduce((sum, pid) => sum + spent(before, after, pid), 0);

/** The main window's web process: the first web process the program started (its window opens first). */
function mainWebProcess(programPid) {
  const web = [...treeCpuSeconds(programPid)].filter(([, p]) => p.command.startsWith('WebKitWebProc'))
    .sort(([a, pa], [b, pb]) => pa.started - pb.started || a - b);
  if (web.length === 0) throw new Error('no web process under the program');
  return { pid: web[0][0], count: web.length };
}

const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');

/** Xvfb on a display that it finds free itself (-displayfd); answers ":N". */
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`, '-nolisten',
    'tcp', '-noreset'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  children.push(xvfb);
  let number = '';
  xvfb.stdio[3].on('data', (chunk) => { number += chunk; });
  await waitFor('Xvfb to pick a display', () => number.includes('\n') || xvfb.exitCode !== null, 20000);
  if (!number.includes('\n')) throw new Error('Xvfb did not start');
  return `:${number.trim()}`;
}

async function startOpenbox(display) {
  start('openbox', ['--sm-disable'], { DISPLAY: display });
  await waitFor('openbox to manage the screen', () => {
    const root = execFileSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: { ...process.env, DISPLAY: display } });
    return /window id # 0x/.test(root.toString());
  }, 10000);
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

/**
 * Sends one press, waits the operator's pause and then until the main window's web process is
 * quiet; answers the CPU seconds it and all the program's processes spent meanwhile.
 */
async function pressAndSettle(programPid, webPid, send) {
  const before = treeCpuSeconds(programPid);
  const started = Date.now();
  await send();
  await sleep(PACE_MS[0] + Math.random() * (PACE_MS[1] - PACE_MS[0]));
  let last = treeCpuSeconds(programPid);
  for (;;) {
    await sleep(QUIET_WINDOW_MS);
    const next = treeCpuSeconds(programPid);
    const quiet = spent(last, next, webPid) < QUIET_SHARE * (QUIET_WINDOW_MS / 1000);
    last = next;
    if (quiet || Date.now() - started > SETTLE_LIMIT_MS) break;
  }
  return { web: spent(before, last, webPid), all: spentByAll(before, last), wall: (Date.now() - started) / 1000 };
}

function reportLatency(title, result, count) {
  console.log(`  ${title}`);
  console.log(`    ${''.padEnd(17)} ${'to the DOM (ms)'.padEnd(38)} to the frame after (ms)`);
  console.log(`    all ${DISPLAYS} displays:  ${figures(result.dom.allThree)}   ${figures(result.frame.allThree)}`);
  result.dom.perDisplay.forEach((values, d) => {
    console.log(`    live-display-${d + 1}:  ${figures(values)}   ${figures(result.frame.perDisplay[d])}`);
  });
  console.log(`    ${result.dom.allThree.length} of ${count} fires measured`);
  if (result.missing.length > 0) console.log(`    never shown: ${result.missing.join(', ')}`);
}

const seconds = (values) => `median ${summary(values).median.toFixed(2)}  mean ${mean(values).toFixed(2)}`
  + `  max ${summary(values).max.toFixed(2)}`;

async function main() {
  const display = await startXvfb();
  await startOpenbox(display);
  const driver = await startDriver(display, { KIVO_E2E_DIALOGS: JSON.stringify([{ open: showPath }]) });
  const mainHandle = await startSession(program);
  await wd('POST', `/session/${session}/window/rect`, { x: 0, y: 0 });
  await openShowFromStartDialog();
  await enterPerformMode();
  const displays = await openDisplays(mainHandle, DISPLAYS, RECORD_TEXTS);
  for (const [d, handle] of displays.entries()) {
    await switchTo(handle);
    await wd('POST', `/session/${session}/window/rect`, { x: MAIN_WIDTH + 40, y: d * (DISPLAY_HEIGHT + 40) });
  }
  const rects = [];
  for (const handle of [mainHandle, ...displays]) {
    await switchTo(handle);
    const { x, y, width, height } = await wd('GET', `/session/${session}/window/rect`);
    rects.push(`${width}x${height}+${x}+${y}`);
  }
  const web = mainWebProcess(driver.pid);

  // The first Space only highlights the first cue (and blanks the displays); each later one fires.
  await switchTo(mainHandle);
  await run(RECORD_SPACE);
  const pressSpace = keyboardFor(display, keysHelper);
  await pressSpace();
  await untilShownEverywhere(displays, null);
  await switchTo(mainHandle);
  // Whatever the start and the first press set going has ended before the first measured press.
  await pressAndSettle(driver.pid, web.pid, async () => undefined);

  const load = loadAverage();
  const keyCost = [];
  const refCost = [];
  const xSent = [];
  const refSent = [];
  const started = Date.now();
  const pressKey = () => pressAndSettle(driver.pid, web.pid, async () => { xSent.push(await pressSpace()); });
  const pressReference = (i) => pressAndSettle(driver.pid, web.pid, async () => {
    refSent.push(await run(`const at = ${now}; window.__KIVO__.emit('cue-fired', { cueText: arguments[0] }); return at;`,
      [refText(i)]));
  });
  for (let round = 0; round < ROUNDS; round++) {
    if (round % 2 === 0) {
      keyCost.push(await pressKey());
      refCost.push(await pressReference(round));
    } else {
      refCost.push(await pressReference(round));
      keyCost.push(await pressKey());
    }
  }
  const wall = (Date.now() - started) / 1000;
  const spaces = await run('return window.__spaces');
  if (spaces.length !== ROUNDS + 1) throw new Error(`${spaces.length} Space key-downs for ${ROUNDS + 1} presses`);
  const logs = await collect(displays);
  const fired = latencies(spaces.slice(1), logs, (i) => cueText(i + 1));
  const reference = latencies(refSent, logs, refText);
  const inputDelay = spaces.slice(1).map((at, i) => at - xSent[i]);

  console.log(`cue_latency: ${ROUNDS} rounds of one Space and one bare broadcast, in turns, onto ${DISPLAYS} display`
    + ` windows beside the main window (openbox); a press every ${PACE_MS.map((v) => v / 1000).join('–')} s, each`
    + ` counted until the main window's web process is quiet (under ${QUIET_SHARE * 100}% of a core for`
    + ` ${QUIET_WINDOW_MS / 1000} s)`);
  console.log(`  load average ${load} at the start, ${loadAverage()} at the end; ${wall.toFixed(0)} s;`
    + ` ${web.count} web processes, the main window's is pid ${web.pid}`);
  console.log(`  windows on the screen (${SCREEN.width}x${SCREEN.height}): main ${rects[0]}, displays ${rects.slice(1).join(', ')}`);
  console.log(`  CPU per press (s)           main window's web process            all the program's processes`);
  const cpuRow = (name, costs) => console.log(`    ${name.padEnd(24)} ${seconds(costs.map((c) => c.web)).padEnd(36)}`
    + ` ${seconds(costs.map((c) => c.all))}`);
  cpuRow('Space', keyCost);
  cpuRow('bare broadcast', refCost);
  const keyWeb = mean(keyCost.map((c) => c.web));
  const refWeb = mean(refCost.map((c) => c.web));
  console.log(`    Space less the broadcast, main web process: ${(keyWeb - refWeb).toFixed(2)} s per press`
    + ` (ratio of the means ${ratio(keyWeb, refWeb)}); each press counted over `
    + `${seconds(keyCost.map((c) => c.wall))} s of wall time`);
  console.log(`  aim: main web process CPU per Space at most ${CPU_AIM_S} s: ${keyWeb <= CPU_AIM_S ? 'met' : 'not met'}`
    + ` (mean ${keyWeb.toFixed(2)} s)`);
  reportLatency('Space key-down in main to each display', fired, ROUNDS);
  reportLatency('reference, bare broadcast from main\'s script', reference, ROUNDS);
  const [keyDom, refDom] = [summary(fired.dom.allThree), summary(reference.dom.allThree)];
  const [keyFrame, refFrame] = [summary(fired.frame.allThree), summary(reference.frame.allThree)];
  console.log(`  ratio key path / reference, all ${DISPLAYS} displays: to the DOM median ${ratio(keyDom.median, refDom.median)}`
    + ` p95 ${ratio(keyDom.p95, refDom.p95)}; to the frame median ${ratio(keyFrame.median, refFrame.median)}`
    + ` p95 ${ratio(keyFrame.p95, refFrame.p95)}`);
  console.log(`  key sent through X to the key-down in main: ${figures(inputDelay)} (not in the figures above)`);
  console.log(`  aim: p95 within one frame (${FRAME_MS} ms) to the DOM: ${keyDom.p95 <= FRAME_MS ? 'met' : 'not met'}`
    + ` (${keyDom.p95.toFixed(1)} ms); to the frame after, on Xvfb's software drawing: p95 ${keyFrame.p95.toFixed(1)} ms`);
  console.log('  (page clocks tick in whole milliseconds in WebKit)');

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
