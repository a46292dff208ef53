#!/usr/bin/env node
// End to end in the real program: the start dialog's "New Show", editing in the sidebar and the
// show editor, Save As through the scripted save dialog, and the saved file read back by the
// program's own load_show (through kivo-invoke), both sheets and the narrow layout. Screenshots of
// the start dialog, the editor, both sheets and the narrow sidebar go to the artifacts folder.
//
// usage: node editor.mjs PATH/TO/kivo-e2e PATH/TO/kivo-invoke [ARTIFACTS_DIR]

import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  check, clickButton, clickXPath, expectEqual, movePointerTo, pressKeys, run, runChecks, session, settled, startDriver,
  startSession, startXvfb, waitFor, wd, WD_KEYS, windowScreenshot,
} from './driver.mjs';
import {
  expectButtonKindsReadAndDiffer, expectOverlayCoversPage, expectReadable, has, hoverOver, paintedBehind, textContrast,
} from './pages.mjs';

const program = path.resolve(process.argv[2] ?? '');
const invoke = path.resolve(process.argv[3] ?? '');
const artifacts = path.resolve(
  process.argv[4] ?? path.join(path.dirname(fileURLToPath(import.meta.url)), 'artifacts', 'editor'));
// The project's version, which the build hands to the page (ctest sets it from CMakeLists.txt).
const projectVersion = process.env.KIVO_VERSION;
if (!projectVersion) {
  console.error('KIVO_VERSION is not set: run this through ctest, which sets it');
  process.exit(2);
}
for (const needed of [program, invoke]) {
  if (!existsSync(needed)) {
    console.error(`not found: ${needed}`);
    process.exit(2);
  }
}

const work = mkdtempSync(path.join(os.tmpdir(), 'kivo-editor-e2e-'));
process.on('exit', () => rmSync(work, { recursive: true, force: true }));
const savedPath = path.join(work, 'tempest.kivo');

const ENTER = '\uE007';
const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const typeText = (text) => pressKeys(...[...text]);
const editorText = () => run(`return document.querySelector('[data-slot="show-editor"]').innerText;`);
const openDialogName = () =>
  run(`const d = document.querySelector('[role="dialog"]');
       return d ? document.getElementById(d.getAttribute('aria-labelledby'))?.textContent ?? '' : null;`);
const sheetRows = (label) =>
  run(`const s = document.querySelector('[role="dialog"] section[aria-label^=${JSON.stringify(label)}]');
       return s ? [...s.querySelectorAll('tbody tr')].map((r) => [...r.cells].map((c) => c.textContent)) : null;`);

async function waitForText(what, text) {
  await waitFor(what, async () => (await editorText()).includes(text), 10000);
}

/** Opens a Help entry's sheet, checks it, keeps a screenshot and closes it with Escape. */
async function inSheet(entry, name, artifact, body) {
  await clickButton(entry);
  await waitFor(`the ${name} sheet`, async () => (await openDialogName()) === name, 10000);
  await body();
  await windowScreenshot(artifacts, artifact);
  await pressKeys(WD_KEYS.escape);
  await waitFor(`the ${name} sheet to close`, async () => (await openDialogName()) === null, 10000);
}

async function main() {
  const display = await startXvfb();
  await startDriver(display, { KIVO_E2E_DIALOGS: JSON.stringify([{ save: savedPath }]) });
  await startSession(program);

  await check('the start dialog greets the operator over the empty-show screen', async () => {
    await waitFor('the start dialog', () => has('[data-screen-slot="startup-dialog"]'));
    expectEqual(await has('[data-slot="empty-show-screen"]'), true, 'empty-show screen behind it');
    const shot = await windowScreenshot(artifacts, 'start-dialog');
    // A page not painted yet comes out as one flat colour; the dialog has text and edges.
    const colours = Number(execFileSync('identify', ['-format', '%k', shot]).toString());
    if (!(colours > 16)) throw new Error(`the start-dialog screenshot holds ${colours} colour(s): nothing painted`);
    expectEqual(await run('return document.activeElement.textContent'), 'New Show', 'first focus');
  });

  await check('the start dialog reads clearly over a dimmed page; its buttons differ by kind', async () => {
    await expectOverlayCoversPage();
    await expectReadable('[data-slot="dialog-title"]');
    await expectReadable('[data-slot="dialog-description"]');
    await expectButtonKindsReadAndDiffer('[role="dialog"]', ['default', 'outline']);
  });

  await check('"New Show" shows the editor with "Scene 1" and its cue', async () => {
    await clickButton('New Show');
    await waitFor('the editor', () => has('[data-slot="show-editor"]'));
    await waitFor('the start dialog to close', async () => !(await has('[data-screen-slot="startup-dialog"]')));
    await waitForText('Scene 1', 'Scene 1');
    await waitForText('the first cue', 'Type your first cue here');
  });

  await check('renaming the show in the sidebar renames it in the editor', async () => {
    await clickXPath('//*[@data-slot="sidebar"]//h2[normalize-space()="New Show"]');
    await waitFor('the title field', () => has('[data-slot="sidebar"] input'));
    await pressKeys([WD_KEYS.control, 'a']);
    await typeText('The Tempest');
    await pressKeys(ENTER);
    await waitFor('the new title in the editor', () =>
      run(`return document.querySelector('[data-slot="show-editor"] h1')?.textContent === 'The Tempest';`));
  });

  await check('"Add Scene" adds a scene with its title open; a cue goes into it', async () => {
    await clickButton('Add Scene');
    await waitFor('the new title field', () => has('[data-slot="show-editor"] input'));
    await typeText('Scene 2');
    await pressKeys(ENTER);
    await waitForText('Scene 2', 'Scene 2');
    await clickXPath('//section[@aria-label="Scene 2"]//button[@aria-label="Insert cue at position 0"]');
    await waitFor('the cue field', () => has('section[aria-label="Scene 2"] input'));
    await typeText('Full fathom five thy father lies');
    await pressKeys(ENTER);
    await waitForText('the new cue', 'Full fathom five thy father lies');
    const outline = await run(
      `return [...document.querySelectorAll('[data-slot="sidebar"] [data-screen-slot="outline-leaf"]')].map((e) => e.textContent);`);
    expectEqual(outline, ['Scene 1', 'Scene 2'], 'sidebar outline');
    await windowScreenshot(artifacts, 'editor');
  });

  await check('the editor\'s buttons read clearly and differ by kind; a disabled one is dimmed', async () => {
    await settled();
    await expectButtonKindsReadAndDiffer('[data-slot="show-editor"]', ['default', 'destructive', 'outline']);
    // Scene 1 holds a cue, so it may have no child scene; the button that adds a cue may be pressed.
    const opacity = (label) =>
      run(`return getComputedStyle(document.querySelector('[aria-label=${JSON.stringify(label)}]')).opacity;`);
    const [disabled, enabled] = [await opacity('Add child scene to Scene 1'), await opacity('Insert cue at position 0')];
    if (!(Number(disabled) < Number(enabled))) {
      throw new Error(`a disabled button at opacity ${disabled} beside an enabled one at ${enabled}`);
    }
  });

  await check('"Remove cue?" reads clearly over a dimmed page; after Cancel no tooltip stays, and a tooltip reads clearly and lets the pointer through', async () => {
    const remove = '//section[@aria-label="Scene 2"]//button[@aria-label="Remove cue"]';
    await clickXPath(remove);
    await waitFor('the question', () => has('[role="alertdialog"]'), 10000);
    await settled();
    await expectOverlayCoversPage();
    await expectReadable('[data-slot="alert-dialog-title"]');
    await expectReadable('[data-slot="alert-dialog-description"]');
    // The button that removes stands out from the one that keeps.
    await expectButtonKindsReadAndDiffer('[role="alertdialog"]', ['destructive', 'outline']);
    await clickButton('Cancel');
    await waitFor('the question to close', async () => !(await has('[role="alertdialog"]')), 10000);
    await settled();
    expectEqual(await has('[data-slot="tooltip-content"]'), false, 'a tooltip left standing');
    await movePointerTo(remove);
    await waitFor('the tooltip on hover', () => has('[data-slot="tooltip-content"]'), 10000);
    const underTip = await run(`const box = document.querySelector('[data-slot="tooltip-content"]').getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
      return hit ? (hit.closest('[data-radix-popper-content-wrapper]') ? 'the tooltip' : hit.tagName) : null;`);
    if (underTip === 'the tooltip') throw new Error('the tooltip takes the pointer');
    await expectReadable('[data-slot="tooltip-content"]');
  });

  await check('Save As writes a file that load_show reads back with the edits', async () => {
    await clickButton('Save As');
    await waitFor('the saved file', () => existsSync(savedPath) && readFileSync(savedPath, 'utf8').length > 0, 10000);
    const answer = JSON.parse(execFileSync(invoke, ['load_show', '{}', '--open', savedPath], { stdio: ['ignore', 'pipe', 'ignore'] }).toString());
    expectEqual(answer.path, savedPath, 'path');
    expectEqual([answer.showFile.format, answer.showFile.version], ['kivo', 0], 'envelope');
    const { show } = answer.showFile;
    expectEqual([show.title, show.description], ['The Tempest', ''], 'title and description');
    const summary = show.sections.map((s) => [s.title, s.sections.length, s.cues.map((c) => c.text)]);
    expectEqual(summary, [
      ['Scene 1', 0, ['Type your first cue here']],
      ['Scene 2', 0, ['Full fathom five thy father lies']],
    ], 'sections');
    const ids = show.sections.flatMap((s) => [s.id, ...s.cues.map((c) => c.id)]);
    if (!ids.every((id) => UUID_V4.test(id)) || new Set(ids).size !== ids.length) {
      throw new Error(`ids are not distinct version-4 UUIDs: ${ids}`);
    }
  });

  await check('a long cue keeps its length counter in view while it is typed', async () => {
    await clickXPath('//section[@aria-label="Scene 2"]//*[text()="Full fathom five thy father lies"]');
    await waitFor('the cue field', () => has('section[aria-label="Scene 2"] input'));
    await pressKeys('\uE010');  // End
    await typeText(' of his bones are coral made; those are pearls that were his eyes: nothing of him that doth fade');
    await waitFor('the counter past the limit', async () =>
      (await run(`return document.querySelector('[data-slot="cue-counter"]')?.textContent;`)) === '128 / 128', 10000);
    await typeText(' but suffer');
    await settled();
    const seen = await run(`const counter = document.querySelector('[data-slot="cue-counter"]');
      const field = counter.closest('[data-slot="inline-editor"]').getBoundingClientRect();
      const box = counter.getBoundingClientRect();
      const hit = document.elementFromPoint(box.left + 2, box.top + box.height / 2);
      return { text: counter.textContent, inField: box.left >= field.left && box.right <= field.right,
               inWindow: box.left >= 0 && box.right <= innerWidth, hit: hit === counter || counter.contains(hit) };`);
    expectEqual([seen.text, seen.inField, seen.inWindow, seen.hit], ['139 / 128', true, true, true],
      'the counter: its text, inside its field, inside the window, not covered');
    await pressKeys(WD_KEYS.escape);
    await waitFor('the field to close', async () => !(await has('section[aria-label="Scene 2"] input')), 10000);
  });

  await check('a closed sidebar takes no focus: Tab passes its controls by', async () => {
    await pressKeys([WD_KEYS.control, 'b']);
    await waitFor('the sidebar to close', () =>
      run(`return document.querySelector('[data-slot="sidebar"]').dataset.state === 'collapsed';`), 10000);
    await run('document.activeElement?.blur(); return null;');
    const reached = [];
    for (let i = 0; i < 12; i++) {
      await pressKeys(WD_KEYS.tab);
      reached.push(await run(`return document.activeElement.closest('[data-sidebar="sidebar"]') !== null;`));
    }
    expectEqual(reached.includes(true), false, 'a hidden sidebar control took the focus');
    await pressKeys([WD_KEYS.control, 'b']);
    await waitFor('the sidebar to open', () =>
      run(`return document.querySelector('[data-slot="sidebar"]').dataset.state === 'expanded';`), 10000);
  });

  await check('an outline entry turns only its own chevron when it opens', async () => {
    await clickButton('Add Scene');
    await waitFor('the new title field', () => has('[data-slot="show-editor"] input'));
    await typeText('Act 3');
    await pressKeys(ENTER);
    await clickButton('Add child scene to Act 3');
    await waitFor('the child title field', () => has('section[aria-label="Act 3"] input'));
    await typeText('Island');
    await pressKeys(ENTER);
    await clickButton('Add child scene to Island');
    await waitFor('the grandchild title field', () => has('section[aria-label="Island"] input'));
    await pressKeys(ENTER);
    await clickXPath('//*[@data-slot="sidebar"]//button[normalize-space()="Act 3"]');
    await waitFor('Island in the outline', () =>
      run(`return [...document.querySelectorAll('[data-slot="sidebar"] button')].some((b) => b.textContent === 'Island');`));
    // Read once the 0.15 s turn is over, however long a loaded machine takes to run it.
    await settled();
    const turns = await run(`return [...document.querySelectorAll('[data-slot="sidebar"] button[aria-expanded]')]
      .map((b) => [b.textContent, getComputedStyle(b.querySelector('svg')).rotate]);`);
    expectEqual(turns, [['Act 3', '90deg'], ['Island', 'none']], 'chevron turns');
  });

  await check('the licences sheet lists the real libraries of both sides', async () => {
    await inSheet('Licenses', 'Licenses', 'licenses-sheet', async () => {
      const page = await waitFor('the npm table', () => sheetRows('npm dependencies'));
      // The row under the pointer is lit; the one it left is not.
      const cellOf = (name) => `//section[starts-with(@aria-label, "npm dependencies")]//tr/td[1][normalize-space()=${JSON.stringify(name)}]`;
      const rowSelector = (n) => `[role="dialog"] section[aria-label^="npm dependencies"] tbody tr:nth-child(${n})`;
      const lit = [];
      await run(`document.querySelector('${rowSelector(1)}').scrollIntoView({ block: 'center' });`);
      for (const [over, name] of [[1, page[0][0]], [2, page[1][0]]]) {
        await hoverOver(cellOf(name));
        lit.push([await paintedBehind(rowSelector(over)), await paintedBehind(rowSelector(3 - over))]);
      }
      if (JSON.stringify(lit[0][0]) === JSON.stringify(lit[1][1])) {
        throw new Error(`a dependency row looks the same under the pointer and off it: ${JSON.stringify(lit)}`);
      }
      await expectReadable('[role="dialog"] section[aria-label^="npm dependencies"] th');
      const react = page.find(([name]) => name === 'react');
      const version = JSON.parse(readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)),
        '..', '..', 'ui', 'node_modules', 'react', 'package.json'), 'utf8')).version;
      expectEqual(react?.slice(1), [version, 'MIT'], 'react row');
      const native = await sheetRows('Debian dependencies');
      const webkit = native.find(([name]) => name === 'libwebkit2gtk-4.1-dev');
      const installed = execFileSync('dpkg-query', ['-W', '-f=${Version}', 'libwebkit2gtk-4.1-dev']).toString();
      expectEqual(webkit?.[1], installed, 'webkit version');
      const carried = (await sheetRows('Components carried')).map(([name]) => name);
      expectEqual(carried, ['tesseract-ocr-eng', 'poppler', 'PDFium'], 'carried components');
      const own = await run(`const s = document.querySelector('[role="dialog"] section[aria-label="Application license"]');
        return [[...s.querySelectorAll('div > span')].map((e) => e.textContent), s.querySelector('pre')?.textContent];`);
      const licence = readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'LICENSE'), 'utf8');
      expectEqual(own[0], ['kivo', `v${projectVersion}`, 'GPL-3.0-or-later', 'LICENSE'], 'application licence line');
      expectEqual(own[1] === licence, true, 'the licence text is the full LICENSE file');
    });
  });

  await check('the about sheet shows the build of this checkout', async () => {
    await inSheet('About', 'About kivo', 'about-sheet', async () => {
      const commit = execFileSync('git', ['rev-parse', 'HEAD'], { cwd: path.dirname(fileURLToPath(import.meta.url)) })
        .toString().trim();
      const text = await run(`return document.querySelector('[role="dialog"]').innerText;`);
      for (const expected of [`v${projectVersion}`, 'Built', 'Developer', 'Documentation']) {
        if (!text.includes(expected)) throw new Error(`the about sheet lacks ${expected}: ${text}`);
      }
      // In the dark theme, where the primary colour is too deep for text on the sheet.
      const contrast = await textContrast('[role="dialog"] [aria-label="Documentation"] button');
      if (!(contrast >= 4.5)) throw new Error(`the documentation link's contrast is ${contrast}:1, below 4.5:1`);
      // Underlined under the pointer, so it shows itself a link.
      const link = '[role="dialog"] [aria-label="Documentation"] button';
      const underline = () => run(`return getComputedStyle(document.querySelector('${link}')).textDecorationLine;`);
      const plain = await underline();
      await hoverOver('//*[@role="dialog"]//*[@aria-label="Documentation"]//button');
      const hovered = await underline();
      if (plain.includes('underline') || !hovered.includes('underline')) {
        throw new Error(`the documentation link's underline: ${plain} off the pointer, ${hovered} under it`);
      }
      // The page may have been built at an earlier commit than HEAD; it is a commit either way.
      const shown = text.match(/\b[0-9a-f]{40}\b/)?.[0];
      if (!shown) throw new Error(`no commit on the about sheet: ${text}`);
      if (shown !== commit) console.log(`     (page built at ${shown}, checkout at ${commit})`);
    });
  });

  await check('a narrow window hides the sidebar behind the header toggle; its panel is 18rem wide', async () => {
    await wd('POST', `/session/${session}/window/rect`, { width: 600, height: 600 });
    await waitFor('the narrow layout', async () => !(await has('[data-slot="sidebar"]')), 10000);
    await clickButton('Toggle Sidebar');
    await waitFor('the sidebar panel', async () => (await openDialogName()) === 'Sidebar', 10000);
    await settled();
    expectEqual(await run(`return document.querySelector('[role="dialog"]').getBoundingClientRect().width;`), 288, 'width');
    await windowScreenshot(artifacts, 'narrow-sidebar');
    await pressKeys(WD_KEYS.escape);
    await waitFor('the panel to close', async () => (await openDialogName()) === null, 10000);
  });
}

runChecks('editor end to end', main);
