#!/usr/bin/env node
// End-to-end test of the real program: starts Xvfb on a free display and WebKitWebDriver on
// a free port, drives `kivo-e2e --automation` through plain WebDriver calls, and stops them
// all again. Screenshots go to the artifacts folder.
//
// usage: node run.mjs PATH/TO/kivo-e2e [ARTIFACTS_DIR]

import { existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  check, endSession, expectEqual, outcome, run, runAsync, runChecks, screenshot as screenshotIn, session, sleep,
  startDriver, startSession, startXvfb, switchTo, waitFor, wd, windowHandles, windowsOnScreen,
} from './driver.mjs';

const program = path.resolve(process.argv[2] ?? '');
const artifacts = path.resolve(process.argv[3] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts'));
if (!existsSync(program)) {
  console.error(`kivo-e2e not found at ${program}`);
  process.exit(2);
}
mkdirSync(artifacts, { recursive: true });

const screenshot = (display, name) => screenshotIn(artifacts, display, name);

async function main() {
  const display = await startXvfb();
  // The first dialog answer comes late, after its window has been closed; the next is on time.
  const driver = await startDriver(display, {
    KIVO_E2E_DIALOGS: JSON.stringify([{ answer: 'yes', afterMs: 1500 }, 'no']),
  });
  const mainHandle = await startSession(program);

  await check('the main window "main" opens titled kivo at 800 x 600', async () => {
    expectEqual(await run('return window.__KIVO__.label'), 'main', 'label');
    const mains = await waitFor('the main window on screen', () => {
      const found = windowsOnScreen(display).filter((w) => w.title === 'kivo');
      return found.length > 0 && found;
    });
    expectEqual(mains.map((w) => [w.width, w.height]), [[800, 600]], 'windows titled kivo');
  });

  await check('the page loads under the built policy: an inline script does not run', async () => {
    const ran = await runAsync(`
      const s = document.createElement('script');
      s.textContent = 'window.__inlineRan = true';
      document.head.appendChild(s);
      done(window.__inlineRan === true);`);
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
         .catch((e) => { throw JSON.parse(e.message); })`);
    expectEqual(answer, { error: 'Invalid invocation key' }, 'answer');
  });

  await check('command names and failure messages keep a NUL and everything after it', async () => {
    expectEqual(await outcome(`kivo.invoke('load_show\\u0000x', {})`), { error: 'Command load_show\u0000x not found' },
      'a known name with more after a NUL');
    expectEqual(await outcome(`kivo.invoke('nosuch\\u0000tail', {})`), { error: 'Command nosuch\u0000tail not found' },
      'an unknown name');
    expectEqual(await outcome(`kivo.invoke('save_show', {
        show: { title: 'T', description: '', sections: [] }, path: '/no\\u0000where.kivo' })`),
      { error: 'Failed to write /no\u0000where.kivo: file name contained an unexpected NUL byte' }, 'a path in a message');
  });

  await check('raw bytes reach a command as a bytes payload', async () => {
    const refused = (command, key) => ({
      error: `invalid args \`${key}\` for command \`${command}\`: command ${command} expected a value for key ${key} ` +
        'but the IPC call used a bytes payload',
    });
    expectEqual(await outcome(`kivo.invoke('save_show', new Uint8Array([1, 2, 255]))`), refused('save_show', 'show'),
      'a Uint8Array');
    expectEqual(await outcome(`kivo.invoke('confirm_discard_changes', new ArrayBuffer(3))`),
      refused('confirm_discard_changes', 'isDirty'), 'an ArrayBuffer');
  });

  await check('the page stays on its own document', async () => {
    await run('window.__e2eStay = 1;');
    for (const target of ['about:blank', 'kivo://localhost/no-such-page.html', 'kivo://localhost/index.html?again']) {
      await run(`location.href = ${JSON.stringify(target)};`);
      await sleep(700);
      expectEqual(await run('return [window.__e2eStay, location.href]'), [1, 'kivo://localhost/index.html'],
        `after navigating to ${target}`);
    }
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
    const shown = await waitFor('two display windows on screen', () => {
      const found = windowsOnScreen(display).filter((w) => w.title === 'Live Display');
      return found.length === 2 && found;
    });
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

  const labelOf = async (handle) => {
    await switchTo(handle);
    return run('return window.__KIVO__.label');
  };
  const closeWindow = async (handle) => {
    await switchTo(handle);
    await wd('DELETE', `/session/${session}/window`);
    await waitFor('the window to close', async () => !(await windowHandles()).includes(handle));
  };

  await check('a dialog answer that arrives after its window closed goes nowhere, and the program runs on', async () => {
    const handle = displayHandles[1];
    if (!handle) throw new Error('no second display window');
    // Asks the operator from the display window; the test build answers 1.5 s later.
    await switchTo(handle);
    await runAsync(`window.__late = kivo.invoke('confirm_discard_changes', { isDirty: true }); done(true);`);
    await closeWindow(handle);
    await switchTo(mainHandle);
    // Dialog answers are given one at a time: this one waits until the late one has been given,
    // and the checks after it would see a program that fell over delivering it.
    expectEqual(await outcome(`kivo.invoke('confirm_discard_changes', { isDirty: true })`), { ok: false }, 'next answer');
    expectEqual(await run('return window.__KIVO__.label'), 'main', 'main still answers');
  });

  await check('closing a display window mid-show leaves the others listening and the numbers growing', async () => {
    const [remaining] = displayHandles;
    await switchTo(mainHandle);
    await runAsync(`kivo.emit('e2e-ping', { n: 8 }).then(() => done(true));`);
    await switchTo(remaining);
    const got = await waitFor('the open display to hear it', async () => {
      const list = await run('return window.__e2eGot');
      return list.length === 2 && list;
    });
    expectEqual(got, [{ n: 7 }, { n: 8 }], 'payloads received');
    await closeWindow(remaining);
    await switchTo(mainHandle);
    expectEqual(await outcome(`kivo.invoke('open_display_window', {})`), { ok: 'live-display-3' }, 'next label');
    const opened = await waitFor('the new display window', async () => {
      const all = await windowHandles();
      return all.length === 2 && all.find((h) => h !== mainHandle);
    });
    await waitFor('its page', async () => (await labelOf(opened)) === 'live-display-3');
    await switchTo(mainHandle);
    await runAsync(`kivo.emit('e2e-ping', { n: 9 }).then(() => done(true));`);
    await waitFor('the sender to hear every ping', async () => (await run('return window.__e2eGot.length')) === 3);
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

  await endSession();
  driver.kill('SIGTERM');
}

await runChecks('e2e', main);
