#!/usr/bin/env node
// The program's web processes end with it. A display window's page is caught in a busy loop
// (so it would never notice the program going), then the program ends: by closing its main
// window, or by a signal that it handles. No web process that it started may outlive it.
//
// usage: node lifecycle.mjs PATH/TO/kivo-e2e

import { readdirSync, readFileSync, readlinkSync } from 'node:fs';
import path from 'node:path';
import {
  check, endSession, expectEqual, outcome, requireFiles, run, runChecks, session, sleep, startDriver, startSession,
  startXvfb, switchTo, waitFor, wd, windowHandles,
} from './driver.mjs';

const program = path.resolve(process.argv[2] ?? '');
requireFiles(program);

// Every live process: number, parent, command name and executable.
function processes() {
  const found = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const [state, parent] = stat.slice(close + 2).split(' ');
      if (state === 'Z' || state === 'X') continue;
      let exe = '';
      try { exe = readlinkSync(`/proc/${entry}/exe`); } catch { /* not ours to read */ }
      found.push({ pid: Number(entry), ppid: Number(parent), comm: stat.slice(stat.indexOf('(') + 1, close), exe });
    } catch {
      // ended while being listed
    }
  }
  return found;
}

function descendants(pid, all) {
  const out = [];
  const queue = [pid];
  while (queue.length) {
    const parent = queue.shift();
    for (const p of all) if (p.ppid === parent) { out.push(p); queue.push(p.pid); }
  }
  return out;
}

const isAlive = (pid) => processes().some((p) => p.pid === pid);

// The running program and the web processes it started, once both windows' pages are up.
async function programWithWebProcesses() {
  return waitFor('the program and its web processes', () => {
    const all = processes();
    const mine = all.filter((p) => p.exe === program);
    if (mine.length !== 1) return false;
    const web = descendants(mine[0].pid, all).filter((p) => p.comm.startsWith('WebKitWebProces'));
    return web.length >= 1 && { pid: mine[0].pid, web: web.map((p) => p.pid) };
  });
}

// Opens a display window and leaves its page spinning for ever.
async function busyDisplayPage(mainHandle) {
  expectEqual(await outcome(`kivo.invoke('open_display_window', {})`), { ok: 'live-display-1' }, 'display window');
  const display = await waitFor('the display window', async () => (await windowHandles()).find((h) => h !== mainHandle));
  await switchTo(display);
  await waitFor('its page', async () => (await run('return document.readyState')) === 'complete');
  // Spins only after the driver has its answer.
  await run('setTimeout(() => { for (;;) {} }, 500); return true;');
  await sleep(1000);
  await switchTo(mainHandle);
}

async function expectAllGone(started) {
  await waitFor('the program to end', () => !isAlive(started.pid), 20000);
  const left = () => started.web.filter(isAlive);
  try {
    await waitFor('its web processes to end', () => left().length === 0, 10000);
  } finally {
    const stray = left();
    for (const pid of stray) process.kill(pid, 'SIGKILL');
    if (stray.length) throw new Error(`web processes ${stray.join(', ')} outlived the program`);
  }
}

const waysOut = [
  {
    name: 'closing the main window',
    end: async () => {
      await wd('DELETE', `/session/${session}/window`).catch(() => undefined);
    },
  },
  ...['SIGTERM', 'SIGINT', 'SIGHUP'].map((signal) => ({
    name: `${signal}`,
    end: async (started) => { process.kill(started.pid, signal); },
  })),
];

async function main() {
  const display = await startXvfb();
  const driver = await startDriver(display);
  for (const way of waysOut) {
    await check(`web processes end with the program on ${way.name}`, async () => {
      const mainHandle = await startSession(program);
      try {
        await busyDisplayPage(mainHandle);
        const started = await programWithWebProcesses();
        await way.end(started);
        await expectAllGone(started);
      } finally {
        await endSession();
      }
    });
  }
  driver.kill('SIGTERM');
}

await runChecks('lifecycle', main);
