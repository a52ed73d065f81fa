// SPDX-License-Identifier: GPL-3.0-or-later
// Hand check of pixel-true pages: paginor-cli writes documents for several displays and
// encodings; poppler (pdftoppm), MuPDF (mutool draw), Ghostscript (png16m) and pdf.js (scale =
// dpi / 72, the canvas the viewport's size rounded down, as its viewer makes it) draw each page at
// the display's resolution, and every pixel is compared with the stored pictures (pdfimages -png)
// placed at the page's centre on white paper. Prints the pages that differ and a table by engine.
// Needs poppler-utils, mupdf-tools and ghostscript, and node with pdfjs-dist and @napi-rs/canvas
// in a folder of its own:
//   cd "$(mktemp -d)" && npm install pdfjs-dist @napi-rs/canvas && cp .../tools/pixelcheck.mjs .
//   node pixelcheck.mjs .../build/bin/paginor-cli WORK_FOLDER
// JPEG pages are counted apart: each reader decodes JPEG with its own code (pdf.js with one
// of its own, whose pixels differ from libjpeg's by a few levels).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createCanvas, loadImage } from '@napi-rs/canvas';
import * as pdfjs from 'pdfjs-dist/legacy/build/pdf.mjs';

const [cli, work] = process.argv.slice(2);
fs.mkdirSync(work, { recursive: true });

const displays = [
  ['even 144dpi', 144, 768, 1024],
  ['odd 144dpi', 144, 767, 1023],
  ['iLiad 157.52dpi', 157.52, 768, 935],
  ['157.52dpi 1024 high', 157.52, 768, 1024],
  ['odd 212.345dpi', 212.345, 1263, 1681],
  ['Kindle 300dpi', 300, 1072, 1448],
  ['reMarkable2 226dpi', 226, 1404, 1872],
  ['Move 264dpi', 264, 954, 1696],
];
const encodings = [
  ['lossless', ['--encoding', 'lossless']],
  ['gray16', ['--encoding', 'gray16']],
  ['gray16 dither', ['--encoding', 'gray16', '--dither']],
  ['colour', ['--encoding', 'lossless', '--colour']],
  ['jpeg', ['--encoding', 'jpeg']],
];

function run(cmd, args) {
  const r = spawnSync(cmd, args, { encoding: 'utf8', maxBuffer: 1 << 26 });
  if (r.status !== 0) throw new Error(`${cmd} ${args.join(' ')}: ${r.status} ${r.stderr}`);
  return r.stdout;
}

let seed = 1;
// xorshift32: neighbouring pixels unrelated.
function random() { seed ^= seed << 13; seed >>>= 0; seed ^= seed >>> 17; seed ^= seed << 5; seed >>>= 0; return seed; }

function noisePng(file, w, h) {
  const canvas = createCanvas(w, h);
  const ctx = canvas.getContext('2d');
  const data = ctx.createImageData(w, h);
  for (let i = 0; i < w * h; ++i) {
    const v = random();
    data.data[4 * i] = v & 255; data.data[4 * i + 1] = (v >> 8) & 255;
    data.data[4 * i + 2] = (v >> 16) & 255; data.data[4 * i + 3] = 255;
  }
  ctx.putImageData(data, 0, 0);
  fs.writeFileSync(file, canvas.encodeSync('png'));
}

async function pixelsOf(file) {
  const image = await loadImage(fs.readFileSync(file));
  const canvas = createCanvas(image.width, image.height);
  const ctx = canvas.getContext('2d');
  ctx.drawImage(image, 0, 0);
  return { w: image.width, h: image.height, d: ctx.getImageData(0, 0, image.width, image.height).data };
}

function pngsIn(dir) {
  return fs.readdirSync(dir).filter((f) => f.endsWith('.png')).sort().map((f) => path.join(dir, f));
}

// Pixels that differ from the stored picture at (x0, y0) on white, over the page as drawn.
function differences(page, picture, x0, y0) {
  let wrong = 0, first = '', most = 0;
  for (let y = 0; y < page.h; ++y)
    for (let x = 0; x < page.w; ++x) {
      const i = 4 * (y * page.w + x);
      const inside = x >= x0 && y >= y0 && x < x0 + picture.w && y < y0 + picture.h;
      const j = inside ? 4 * ((y - y0) * picture.w + (x - x0)) : -1;
      for (let c = 0; c < 3; ++c) {
        const expected = inside ? picture.d[j + c] : 255;
        if (page.d[i + c] !== expected) {
          if (wrong++ === 0) first = `first at ${x},${y}`;
          for (let k = 0; k < 3; ++k)
            most = Math.max(most, Math.abs(page.d[i + k] - (inside ? picture.d[j + k] : 255)));
          break;
        }
      }
    }
  return { wrong, first, most };
}

async function pdfjsPages(pdf, dpi, dir) {
  const doc = await pdfjs.getDocument({ data: new Uint8Array(fs.readFileSync(pdf)), verbosity: 0 }).promise;
  const files = [];
  for (let n = 1; n <= doc.numPages; ++n) {
    const page = await doc.getPage(n);
    const viewport = page.getViewport({ scale: dpi / 72 });
    // As the viewer sizes its canvas: the viewport's size rounded down.
    const made = doc.canvasFactory.create(Math.floor(viewport.width), Math.floor(viewport.height));
    await page.render({ canvasContext: made.context, viewport }).promise;
    const file = path.join(dir, `p-${String(n).padStart(3, '0')}.png`);
    fs.writeFileSync(file, made.canvas.toBuffer('image/png'));
    files.push(file);
  }
  await doc.destroy();
  return files;
}

const engines = {
  poppler: (pdf, dpi, dir) => { run('pdftoppm', ['-r', String(dpi), '-png', pdf, path.join(dir, 'p')]); return pngsIn(dir); },
  mupdf: (pdf, dpi, dir) => { run('mutool', ['draw', '-q', '-r', String(dpi), '-c', 'rgb', '-o', path.join(dir, 'p-%03d.png'), pdf]); return pngsIn(dir); },
  ghostscript: (pdf, dpi, dir) => { run('gs', ['-q', '-dSAFER', '-dBATCH', '-dNOPAUSE', '-sDEVICE=png16m', `-r${dpi}`, '-o', path.join(dir, 'p-%03d.png'), pdf]); return pngsIn(dir); },
  'pdf.js': (pdf, dpi, dir) => pdfjsPages(pdf, dpi, dir),
};

const totals = {};
const lines = [];
for (const [dname, dpi, W, H] of displays) {
  for (const [ename, eargs] of encodings) {
    const dir = path.join(work, `${dname}-${ename}`.replace(/[^a-z0-9.]+/gi, '_'));
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
    const sizes = [[W, Math.floor(H / 2) + 1], [Math.floor(W / 3) + 1, H]];
    const inputs = sizes.map(([w, h], i) => { const f = path.join(dir, `in${i}.png`); noisePng(f, w, h); return f; });
    const pdf = path.join(dir, 'doc.pdf');
    run(cli, ['--no-config', '-q', '--width', String(W), '--height', String(H), '--dpi', String(dpi), ...eargs, '-o', pdf, ...inputs]);
    fs.mkdirSync(path.join(dir, 'stored'));
    run('pdfimages', ['-png', pdf, path.join(dir, 'stored', 'i')]);
    const stored = [];
    for (const f of pngsIn(path.join(dir, 'stored'))) stored.push(await pixelsOf(f));
    for (const [engine, draw] of Object.entries(engines)) {
      const out = path.join(dir, engine.replace('.', ''));
      fs.mkdirSync(out);
      const files = await draw(pdf, dpi, out);
      const key = `${engine}${ename === 'jpeg' ? ' (jpeg)' : ''}`;
      totals[key] ??= { pages: 0, exact: 0, sized: 0, onGrid: 0 };
      for (let i = 0; i < files.length; ++i) {
        const page = await pixelsOf(files[i]);
        const picture = stored[i];
        const x0 = Math.floor((W - picture.w) / 2), y0 = Math.floor((H - picture.h) / 2);
        const diff = differences(page, picture, x0, y0);
        const sized = page.w === W && page.h === H;
        const t = totals[key];
        t.pages++; if (sized) t.sized++; if (diff.wrong === 0) t.onGrid++; if (sized && diff.wrong === 0) t.exact++;
        if (!sized || diff.wrong)
          lines.push(`${dname} ${ename} ${engine} page ${i + 1}: ${page.w}x${page.h} (display ${W}x${H}), ${diff.wrong} pixels differ ${diff.first}${diff.wrong ? `, by at most ${diff.most} levels` : ''}`);
      }
    }
  }
}
for (const l of lines) console.log(l);
console.log('| engine | pages checked | pages exact (size and every pixel) | rendered size = W×H | every pixel as stored |');
console.log('|---|---|---|---|---|');
for (const [k, t] of Object.entries(totals)) console.log(`| ${k} | ${t.pages} | ${t.exact} | ${t.sized} | ${t.onGrid} |`);
