#!/usr/bin/env node
// Draws the bundle icons of the shell (src/shell/icons) from the program's artwork,
// ui/public/kivo.svg: three PNG files, and the macOS and Windows icon containers, which are
// written here since no tool on the machine makes both. Run it again after the artwork changes;
// the build carries the files as they are in the tree.
//
// usage: node tools/bundle-icons.mjs   (needs rsvg-convert, Debian librsvg2-bin)

import { execFileSync } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const artwork = path.join(top, 'ui', 'public', 'kivo.svg');
const folder = path.join(top, 'src', 'shell', 'icons');

const rendered = new Map();
function png(size) {
  if (!rendered.has(size)) {
    rendered.set(size, execFileSync('rsvg-convert', ['-w', String(size), '-h', String(size), '-f', 'png', artwork]));
  }
  return rendered.get(size);
}

// Windows: a directory of 16-byte entries, each image stored as PNG (read since Windows Vista).
function ico(sizes) {
  const images = sizes.map(png);
  const header = Buffer.alloc(6 + 16 * sizes.length);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);  // an icon, not a cursor
  header.writeUInt16LE(sizes.length, 4);
  let offset = header.length;
  sizes.forEach((size, i) => {
    const at = 6 + 16 * i;
    header.writeUInt8(size >= 256 ? 0 : size, at);  // 0 stands for 256
    header.writeUInt8(size >= 256 ? 0 : size, at + 1);
    header.writeUInt8(0, at + 2);
    header.writeUInt8(0, at + 3);
    header.writeUInt16LE(1, at + 4);
    header.writeUInt16LE(32, at + 6);
    header.writeUInt32LE(images[i].length, at + 8);
    header.writeUInt32LE(offset, at + 12);
    offset += images[i].length;
  });
  return Buffer.concat([header, ...images]);
}

// macOS: "icns", the total length, then one element per type code, each PNG data.
function icns(elements) {
  const parts = elements.map(([type, size]) => {
    const data = png(size);
    const head = Buffer.alloc(8);
    head.write(type, 0, 'latin1');
    head.writeUInt32BE(data.length + 8, 4);
    return Buffer.concat([head, data]);
  });
  const head = Buffer.alloc(8);
  head.write('icns', 0, 'latin1');
  head.writeUInt32BE(8 + parts.reduce((n, p) => n + p.length, 0), 4);
  return Buffer.concat([head, ...parts]);
}

mkdirSync(folder, { recursive: true });
const files = {
  '32x32.png': png(32),
  '128x128.png': png(128),
  '128x128@2x.png': png(256),
  'icon.icns': icns([
    ['icp4', 16], ['icp5', 32], ['icp6', 64], ['ic07', 128], ['ic08', 256], ['ic09', 512], ['ic10', 1024],
    ['ic11', 32], ['ic12', 64], ['ic13', 256], ['ic14', 512],
  ]),
  'icon.ico': ico([16, 24, 32, 48, 64, 256]),
};
for (const [name, bytes] of Object.entries(files)) {
  writeFileSync(path.join(folder, name), bytes);
  console.log(`${path.relative(top, path.join(folder, name))}: ${bytes.length} bytes`);
}
