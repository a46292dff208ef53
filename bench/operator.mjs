// The operator's side of the benches that drive the real program: the keyboard of the X window
// titled "kivo" (keys pressed through the X server by bench_keys, not WebDriver's own events) and
// the display windows opened from the perform view.

import { execFileSync, spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { children, run, switchTo, waitFor } from '../tests/e2e/driver.mjs';
import { openDisplayFromPerformView, openedWindow, shownText } from '../tests/e2e/pages.mjs';

/**
 * Answers `press(key)`: presses the X key named `key` (Space when none is named) and resolves,
 * once the press is sent, with the wall-clock time in milliseconds when the X server had it.
 * `press.close()` lets the helper go.
 */
export function keyboardFor(display, keysHelper) {
  const env = { ...process.env, DISPLAY: display };
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { env }).toString();
  const line = tree.split('\n').find((l) => /^\s+0x[0-9a-f]+ "kivo":/.test(l));
  if (!line) throw new Error('no window titled kivo on the screen');
  const helper = spawn(keysHelper, [line.trim().split(' ')[0]], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  children.push(helper);
  const answers = createInterface({ input: helper.stdout })[Symbol.asyncIterator]();
  const press = async (key = '') => {
    helper.stdin.write(`${key}\n`);
    const { done, value } = await answers.next();
    if (done) throw new Error('the key helper stopped');
    return Number(value.split(' ')[1]);
  };
  press.close = () => helper.stdin.end();
  return press;
}

/** Opens `count` display windows from the perform view in `mainHandle`; runs `script` in each. */
export async function openDisplays(mainHandle, count, script) {
  const known = [mainHandle];
  const displays = [];
  for (let d = 0; d < count; d++) {
    await switchTo(mainHandle);
    await openDisplayFromPerformView();
    displays.push(await openedWindow(known));
    await run(script);
  }
  return displays;
}

// A busy machine can keep the last fire from the screen for many seconds; a minute is no latency.
export async function untilShownEverywhere(displays, text) {
  for (const handle of displays) {
    await switchTo(handle);
    await waitFor(`${JSON.stringify(text)} on a display`, async () => (await shownText()) === text, 60000);
  }
}
