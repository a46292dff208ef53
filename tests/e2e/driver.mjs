// What every end-to-end run needs: Xvfb on a free display, WebKitWebDriver on a free port,
// a session on `kivo-e2e --automation`, plain WebDriver calls, screenshots and a tally of checks.
// Every child started here is stopped again when the process exits.

import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import os from 'node:os';
import path from 'node:path';

/** Exits with status 2 unless every path exists (the programs a run was given). */
export function requireFiles(...paths) {
  for (const needed of paths) {
    if (!existsSync(needed)) {
      console.error(`not found: ${needed}`);
      process.exit(2);
    }
  }
}

/** A fresh folder for one run's files, removed again when the process exits. */
export function scratchFolder(prefix) {
  const folder = mkdtempSync(path.join(os.tmpdir(), prefix));
  process.on('exit', () => rmSync(folder, { recursive: true, force: true }));
  return folder;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
export const children = [];

export function start(command, args, env) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors = (errors + chunk).slice(-4000); });
  child.errors = () => errors;
  children.push(child);
  return child;
}

export function stopAll() {
  for (const child of children.reverse()) {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  }
}
process.on('exit', stopAll);
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(1));

export async function waitFor(what, check, timeoutMs = 20000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch {
      // not there yet
    }
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(100);
  }
}

export async function startXvfb() {
  for (let n = 90 + (process.pid % 50); n < 400; n++) {
    if (existsSync(`/tmp/.X${n}-lock`) || existsSync(`/tmp/.X11-unix/X${n}`)) continue;
    const xvfb = start('Xvfb', [`:${n}`, '-screen', '0', '1600x1000x24', '-nolisten', 'tcp']);
    try {
      await waitFor('Xvfb', () => existsSync(`/tmp/.X11-unix/X${n}`) || xvfb.exitCode !== null, 10000);
    } catch {
      xvfb.kill();
      continue;
    }
    if (xvfb.exitCode === null) return `:${n}`;
  }
  throw new Error('no free X display');
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

let base = '';
export async function wd(method, route, body) {
  const response = await fetch(`${base}${route}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value)}`);
  return json.value;
}

/** Starts WebKitWebDriver on `display`; `env` reaches the program it launches (KIVO_E2E_DIALOGS). */
export async function startDriver(display, env = {}) {
  const port = await freePort();
  const driver = start('WebKitWebDriver', [`--port=${port}`], { DISPLAY: display, ...env });
  base = `http://127.0.0.1:${port}`;
  await waitFor('WebKitWebDriver', async () => (await wd('GET', '/status')).ready);
  return driver;
}

export let session = '';
/** Launches the program under the driver; answers the main window's handle once its bridge is up. */
export async function startSession(program) {
  const created = await wd('POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: program, args: ['--automation'] } },
    },
  });
  session = created.sessionId;
  const [mainHandle] = await wd('GET', `/session/${session}/window/handles`);
  await waitFor('the main page', async () => (await run('return document.readyState')) === 'complete');
  await waitFor('the bridge', () => run('return typeof window.__KIVO__ === "object" && window.__KIVO__.label'));
  return mainHandle;
}

export async function endSession() {
  if (!session) return;
  await wd('DELETE', `/session/${session}`).catch(() => undefined);
  session = '';
}

export const run = (script, args = []) => wd('POST', `/session/${session}/execute/sync`, { script, args });
// Runs `body` (which has `kivo` and must end by calling done(x)) in the current window.
export const runAsync = (body) =>
  wd('POST', `/session/${session}/execute/async`, {
    script: `const done = arguments[arguments.length - 1]; const kivo = window.__KIVO__; ${body}`,
    args: [],
  });
export const outcome = (call) =>
  runAsync(`Promise.resolve().then(() => ${call}).then((v) => done({ ok: v }), (e) => done({ error: e }));`);
export const switchTo = (handle) => wd('POST', `/session/${session}/window`, { handle });
export const windowHandles = () => wd('GET', `/session/${session}/window/handles`);

/** Key presses through the driver, delivered to the current window like the operator's. */
export const WD_KEYS = { space: '\uE00D', escape: '\uE00C', arrowUp: '\uE013', arrowDown: '\uE015', control: '\uE009', tab: '\uE004' };
export function pressKeys(...chords) {
  const actions = [];
  for (const chord of chords) {
    const keys = Array.isArray(chord) ? chord : [chord];
    for (const value of keys) actions.push({ type: 'keyDown', value });
    for (const value of [...keys].reverse()) actions.push({ type: 'keyUp', value });
  }
  return wd('POST', `/session/${session}/actions`, { actions: [{ type: 'key', id: 'keyboard', actions }] });
}

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
/**
 * Clicks, as the pointer would, an element matching `xpath` in the current window: the last one
 * that takes the click, since a modal dialog lies after (and over) the page it covers.
 */
export async function clickXPath(xpath) {
  const found = await wd('POST', `/session/${session}/elements`, { using: 'xpath', value: xpath });
  let refused = new Error(`nothing matches ${xpath}`);
  for (const element of found.reverse()) {
    try {
      return await wd('POST', `/session/${session}/element/${element[ELEMENT]}/click`, {});
    } catch (error) {
      refused = error;
    }
  }
  throw refused;
}
/** Moves the pointer onto the middle of the first element matching `xpath`, as a hand on the mouse would. */
export async function movePointerTo(xpath) {
  const element = await wd('POST', `/session/${session}/element`, { using: 'xpath', value: xpath });
  return wd('POST', `/session/${session}/actions`, {
    actions: [{
      type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', duration: 0, origin: { [ELEMENT]: element[ELEMENT] }, x: 0, y: 0 }],
    }],
  });
}

/** A button by its accessible label or its visible text. */
export const clickButton = (name) =>
  waitFor(`the button ${name}`, async () => {
    await clickXPath(`//button[@aria-label=${JSON.stringify(name)} or normalize-space()=${JSON.stringify(name)}]`);
    return true;
  }, 10000);

export function windowsOnScreen(display) {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: display } }).toString();
  const found = [];
  for (const line of tree.split('\n')) {
    const m = line.match(/^\s+0x[0-9a-f]+ "([^"]*)": \([^)]*\)\s+(\d+)x(\d+)\+/);
    if (m && Number(m[2]) > 10) found.push({ title: m[1], width: Number(m[2]), height: Number(m[3]) });
  }
  return found;
}

/** The whole X screen, all windows as they lie on top of each other. */
export function screenshot(artifacts, display, name) {
  mkdirSync(artifacts, { recursive: true });
  try {
    execFileSync('import', ['-window', 'root', path.join(artifacts, `${name}.png`)], {
      env: { ...process.env, DISPLAY: display },
    });
  } catch (error) {
    console.error(`screenshot ${name} failed: ${error.message}`);
  }
}

/**
 * Resolves once the current window's page has painted what it shows: a frame, then every running
 * animation and transition finished (bounded, in case one never ends), then two more frames.
 */
export const settled = () =>
  runAsync(`const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    frame()
      .then(() => Promise.race([
        Promise.all(document.getAnimations().map((a) => a.finished.catch(() => undefined))),
        new Promise((resolve) => setTimeout(resolve, 3000)),
      ]))
      .then(frame).then(frame).then(() => done(true));`);

// WebKit drawing without accelerated compositing (as the program has it on software GL) hands
// out a screenshot only after its next drawing, which an idle page never makes: one pixel in
// the corner changes its colour by a hair, every 50 ms for a few seconds, while the driver
// takes the picture.
const DRAW_WHILE_SHOT = `const pixel = document.createElement('div');
  pixel.style.cssText = 'position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647';
  document.documentElement.append(pixel);
  let ticks = 0;
  const tick = () => {
    pixel.style.backgroundColor = ticks++ % 2 ? 'rgba(128,128,128,0.01)' : 'rgba(128,128,128,0.02)';
    if (ticks < 100) setTimeout(tick, 50);
    else pixel.remove();
  };
  tick();
  window.__kivoStopDrawing = () => { ticks = 100; pixel.remove(); };`;

/** The current window's page alone, as the driver renders it, once it has painted. */
export async function windowScreenshot(artifacts, name) {
  mkdirSync(artifacts, { recursive: true });
  try {
    await settled();
    await run(DRAW_WHILE_SHOT);
    const png = await wd('GET', `/session/${session}/screenshot`);
    await run('window.__kivoStopDrawing?.()');
    writeFileSync(path.join(artifacts, `${name}.png`), Buffer.from(png, 'base64'));
  } catch (error) {
    console.error(`screenshot ${name} failed: ${error.message}`);
  }
  return path.join(artifacts, `${name}.png`);
}

export const results = [];
export async function check(name, body) {
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`ok   ${name}`);
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`FAIL ${name}\n     ${error.message}`);
  }
}
export function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

/** Runs `main`, prints the tally and exits: 0 only when something ran and nothing failed. */
export async function runChecks(label, main) {
  const started = Date.now();
  try {
    await main();
  } catch (error) {
    results.push({ name: 'harness', ok: false });
    console.log(`FAIL harness: ${error.message}`);
    for (const child of children) if (child.errors()) console.log(`--- ${child.spawnfile} said:\n${child.errors()}`);
  }
  const passed = results.filter((r) => r.ok).length;
  const failed = results.length - passed;
  console.log(`${label}: ${passed} passed, ${failed} failed (${((Date.now() - started) / 1000).toFixed(1)} s)`);
  stopAll();
  process.exit(failed === 0 && passed > 0 ? 0 : 1);
}
