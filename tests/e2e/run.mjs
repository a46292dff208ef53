#!/usr/bin/env node
// End-to-end test of the real program: starts Xvfb on a free display and WebKitWebDriver on
// a free port, drives `kivo-e2e --automation` through plain WebDriver calls, and stops them
// all again. Screenshots go to the artifacts folder.
//
// usage: node run.mjs PATH/TO/kivo-e2e [ARTIFACTS_DIR]

import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const program = path.resolve(process.argv[2] ?? '');
const artifacts = path.resolve(process.argv[3] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts'));
if (!existsSync(program)) {
  console.error(`kivo-e2e not found at ${program}`);
  process.exit(2);
}
mkdirSync(artifacts, { recursive: true });

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const children = [];

function start(command, args, env) {
  const child = spawn(command, args, { env: { ...process.env, ...env }, stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  child.stderr.on('data', (chunk) => { errors = (errors + chunk).slice(-4000); });
  child.errors = () => errors;
  children.push(child);
  return child;
}

function stopAll() {
  for (const child of children.reverse()) {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
  }
}
process.on('exit', stopAll);
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => process.exit(1));

async function waitFor(what, check, timeoutMs = 20000) {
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

async function startXvfb() {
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

function freePort() {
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
async function wd(method, route, body) {
  const response = await fetch(`${base}${route}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok) throw new Error(`${method} ${route}: ${JSON.stringify(json.value)}`);
  return json.value;
}

let session = '';
const run = (script, args = []) => wd('POST', `/session/${session}/execute/sync`, { script, args });
// Runs `body` (which has `kivo` and must end by calling done(x)) in the current window.
const runAsync = (body) =>
  wd('POST', `/session/${session}/execute/async`, {
    script: `const done = arguments[arguments.length - 1]; const kivo = window.__KIVO__; ${body}`,
    args: [],
  });
const outcome = (call) =>
  runAsync(`Promise.resolve().then(() => ${call}).then((v) => done({ ok: v }), (e) => done({ error: e }));`);
const switchTo = (handle) => wd('POST', `/session/${session}/window`, { handle });

function windowsOnScreen(display) {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { env: { ...process.env, DISPLAY: display } }).toString();
  const found = [];
  for (const line of tree.split('\n')) {
    const m = line.match(/^\s+0x[0-9a-f]+ "([^"]*)": \([^)]*\)\s+(\d+)x(\d+)\+/);
    if (m && Number(m[2]) > 10) found.push({ title: m[1], width: Number(m[2]), height: Number(m[3]) });
  }
  return found;
}

function screenshot(display, name) {
  try {
    execFileSync('import', ['-window', 'root', path.join(artifacts, `${name}.png`)], {
      env: { ...process.env, DISPLAY: display },
    });
  } catch (error) {
    console.error(`screenshot ${name} failed: ${error.message}`);
  }
}

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push({ name, ok: true });
    console.log(`ok   ${name}`);
  } catch (error) {
    results.push({ name, ok: false });
    console.log(`FAIL ${name}\n     ${error.message}`);
  }
}
function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}

async function main() {
  const display = await startXvfb();
  const port = await freePort();
  const driver = start('WebKitWebDriver', [`--port=${port}`], { DISPLAY: display });
  base = `http://127.0.0.1:${port}`;
  await waitFor('WebKitWebDriver', async () => (await wd('GET', '/status')).ready);

  const created = await wd('POST', '/session', {
    capabilities: {
      alwaysMatch: { 'webkitgtk:browserOptions': { binary: program, args: ['--automation'] } },
    },
  });
  session = created.sessionId;
  const [mainHandle] = await wd('GET', `/session/${session}/window/handles`);
  await waitFor('the main page', async () => (await run('return document.readyState')) === 'complete');
  await waitFor('the bridge', () => run('return typeof window.__KIVO__ === "object" && window.__KIVO__.label'));

  await check('the main window "main" opens titled kivo at 800 x 600', async () => {
    expectEqual(await run('return window.__KIVO__.label'), 'main', 'label');
    const mains = windowsOnScreen(display).filter((w) => w.title === 'kivo');
    expectEqual(mains.map((w) => [w.width, w.height]), [[800, 600]], 'windows titled kivo');
  });

  await check('the page loads under the built policy: an inline script does not run', async () => {
    const ran = await runAsync(`
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true';
      document.head.appendChild(s);
      setTimeout(() => done(window.__inlineRan === true), 100);`);
    expectEqual(ran, false, 'inline script ran');
    const styled = await run(`
      const d = document.createElement('div'); d.setAttribute('style', 'width: 123px');
      document.body.appendChild(d); const w = d.getBoundingClientRect().width; d.remove(); return w;`);
    expectEqual(styled, 123, 'inline style width');
    const fetched = await outcome(`fetch('kivo://localhost/index.html').then(() => 'fetched')`);
    if (fetched.ok) throw new Error('the page could fetch its own origin');
  });

  await check('invoke of an unknown name fails with "Command {} not found"', async () => {
    expectEqual(await outcome(`kivo.invoke('no_such_command', {})`), { error: 'Command no_such_command not found' }, 'answer');
  });

  await check('confirm_discard_changes with isDirty false answers true', async () => {
    expectEqual(await outcome(`kivo.invoke('confirm_discard_changes', { isDirty: false })`), { ok: true }, 'answer');
  });

  await check('a call with a wrong invocation key is refused', async () => {
    const answer = await outcome(
      `window.webkit.messageHandlers.kivo.postMessage({ key: 'not-the-key', cmd: 'confirm_discard_changes', args: '{"isDirty":false}' })
         .catch((e) => { throw e.message; })`);
    expectEqual(answer, { error: 'Invalid invocation key' }, 'answer');
  });

  let displayHandles = [];
  await check('two open_display_window calls open live-display-1 and live-display-2 in the display role', async () => {
    expectEqual(await outcome(`kivo.invoke('open_display_window', {})`), { ok: 'live-display-1' }, 'first');
    expectEqual(await outcome(`kivo.invoke('open_display_window', {})`), { ok: 'live-display-2' }, 'second');
    const handles = await waitFor('three windows', async () => {
      const all = await wd('GET', `/session/${session}/window/handles`);
      return all.length === 3 && all;
    });
    displayHandles = handles.filter((h) => h !== mainHandle);
    const labels = [];
    for (const handle of displayHandles) {
      await switchTo(handle);
      await waitFor('the display page', async () => (await run('return document.readyState')) === 'complete');
      labels.push(await run('return window.__KIVO__.label'));
      await waitFor('the display role', () => run('return !!document.querySelector(\'[data-slot="live-display"]\')'));
    }
    expectEqual(labels.sort(), ['live-display-1', 'live-display-2'], 'labels');
    const shown = windowsOnScreen(display).filter((w) => w.title === 'Live Display');
    expectEqual(shown.map((w) => [w.width, w.height]), [[1280, 720], [1280, 720]], 'windows titled Live Display');
    await switchTo(mainHandle);
    expectEqual(await run('return !!document.querySelector(\'[data-slot="live-display"]\')'), false, 'main role');
  });
  screenshot(display, 'display-windows');

  await check('an event emitted in one window reaches a listener in another', async () => {
    if (displayHandles.length === 0) throw new Error('no display window to listen in');
    await switchTo(displayHandles[0]);
    await runAsync(`window.__e2eGot = []; kivo.listen('e2e-ping', (e) => window.__e2eGot.push(e.payload)).then(() => done(true));`);
    await switchTo(mainHandle);
    await runAsync(`window.__e2eGot = []; kivo.listen('e2e-ping', (e) => window.__e2eGot.push(e.payload))
      .then(() => kivo.emit('e2e-ping', { n: 7 })).then(() => done(true));`);
    // The sender's own listener hears it too.
    await waitFor('the sender to hear it', async () => (await run('return window.__e2eGot.length')) === 1);
    await switchTo(displayHandles[0]);
    const got = await waitFor('the display to hear it', async () => {
      const list = await run('return window.__e2eGot');
      return list.length > 0 && list;
    });
    expectEqual(got, [{ n: 7 }], 'payloads received');
  });

  await check('a window with another label is refused a granted command but may call the six', async () => {
    const opened = await wd('POST', `/session/${session}/window/new`, { type: 'window' });
    await switchTo(opened.handle);
    await waitFor('the other window page', async () => (await run('return document.readyState')) === 'complete');
    const label = await waitFor('its bridge', () => run('return window.__KIVO__ && window.__KIVO__.label'));
    if (label === 'main' || label.startsWith('live-display')) throw new Error(`unexpected label ${label}`);
    expectEqual(await outcome(`kivo.invoke('event|listen', { event: 'x', handler: 99 })`),
      { error: `Command event|listen not allowed on window ${label}` }, 'granted command');
    expectEqual(await outcome(`kivo.invoke('confirm_discard_changes', { isDirty: false })`), { ok: true }, 'own command');
  });
  screenshot(display, 'end');

  await wd('DELETE', `/session/${session}`).catch(() => undefined);
  session = '';
  driver.kill('SIGTERM');
}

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
console.log(`e2e: ${passed} passed, ${failed} failed (${((Date.now() - started) / 1000).toFixed(1)} s)`);
stopAll();
process.exit(failed === 0 && passed > 0 ? 0 : 1);
