// What the page's tests and measurements share: the page's folder served
// over http on the loopback address, headless Chromium, the native
// program's render, and pictures as RGB bytes (from a BMP, a PNG or a
// canvas) to compare.
import { spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
};

// Serves `folder` on 127.0.0.1 at a free port; resolves to { url, close }.
export function serve(pageFolder) {
  const folder = path.resolve(pageFolder);
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'plorvane.html';
    const file = path.join(folder, path.normalize(name));
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/plorvane.html`, close: () => server.close() });
    });
  });
}

export function launch(width, height) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // Root (CI) has no sandbox for Chromium; no GPU on this machine.
    args: ['--no-sandbox', '--disable-gpu', `--window-size=${width},${height}`, '--hide-scrollbars'],
    defaultViewport: { width, height, deviceScaleFactor: 1 },
  });
}

// A settings file as the configuration dialog writes it: the 23 fields of
// line 1, 64 palette slots, the colour count again.
export function writeSettings(folder, fields, palette = []) {
  fs.mkdirSync(folder, { recursive: true });
  let text = ` ${fields}\r\n`;
  for (let i = 0; i < 64; ++i) text += ` ${palette[i] ?? 0}\r\n`;
  text += ` ${palette.length}\r\n`;
  fs.writeFileSync(path.join(folder, 'Plorvane.settings'), text);
}

// The native program's --render as RGB bytes.
export function nativeRender(native, home, width, height, seed) {
  const out = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'plorvane-web-')), 'native.bmp');
  const run = spawnSync(native, ['--render', out, '--size', `${width}x${height}`, '--seed', String(seed)], {
    env: { ...process.env, PLORVANE_HOME: home },
  });
  if (run.status !== 0) throw new Error(`native --render failed: ${run.stderr}`);
  const rgb = bmpRgb(fs.readFileSync(out));
  fs.rmSync(path.dirname(out), { recursive: true, force: true });
  return rgb;
}

// A 24-bit BMP (rows bottom up, BGR, padded to 4 bytes) as RGB top down.
export function bmpRgb(data) {
  const offset = data.readUInt32LE(10);
  const width = data.readInt32LE(18);
  const rawHeight = data.readInt32LE(22);
  const height = Math.abs(rawHeight);
  if (data.readUInt16LE(28) !== 24) throw new Error('BMP is not 24-bit');
  const stride = Math.ceil((width * 3) / 4) * 4;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y) {
    const row = offset + (rawHeight > 0 ? height - 1 - y : y) * stride;
    for (let x = 0; x < width; ++x) {
      rgb[(y * width + x) * 3] = data[row + x * 3 + 2];
      rgb[(y * width + x) * 3 + 1] = data[row + x * 3 + 1];
      rgb[(y * width + x) * 3 + 2] = data[row + x * 3];
    }
  }
  return { width, height, rgb };
}

// An 8-bit RGB or RGBA PNG without interlacing (what Chromium's screenshots
// are) as RGB.
export function pngRgb(data) {
  let at = 8;
  let width = 0, height = 0, channels = 0;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[12] !== 0) throw new Error('PNG: only 8-bit, not interlaced');
      channels = { 2: 3, 6: 4 }[body[9]];
      if (!channels) throw new Error('PNG: only RGB or RGBA');
    } else if (type === 'IDAT') {
      idat.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const pixels = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    for (let i = 0; i < stride; ++i) {
      const x = raw[y * (stride + 1) + 1 + i];
      const a = i >= channels ? pixels[y * stride + i - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? pixels[(y - 1) * stride + i - channels] : 0;
      let v;
      if (filter === 0) v = x;
      else if (filter === 1) v = x + a;
      else if (filter === 2) v = x + b;
      else if (filter === 3) v = x + ((a + b) >> 1);
      else {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v = x + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
      }
      pixels[y * stride + i] = v & 255;
    }
  }
  return { width, height, rgb: dropAlpha(pixels, channels) };
}

function dropAlpha(pixels, channels) {
  if (channels === 3) return pixels;
  const rgb = Buffer.alloc((pixels.length / 4) * 3);
  for (let i = 0, j = 0; i < pixels.length; i += 4, j += 3) {
    rgb[j] = pixels[i];
    rgb[j + 1] = pixels[i + 1];
    rgb[j + 2] = pixels[i + 2];
  }
  return rgb;
}

// The page's canvas `selector` read back, as RGB.
export async function canvasRgb(page, selector) {
  const { width, height, base64 } = await page.$eval(selector, (canvas) => {
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 4) binary += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
    return { width: canvas.width, height: canvas.height, base64: btoa(binary) };
  });
  return { width, height, rgb: Buffer.from(base64, 'base64') };
}

export function hash(picture) {
  return createHash('sha256').update(`${picture.width}x${picture.height}:`).update(picture.rgb).digest('hex').slice(0, 16);
}

// The box around the pixels that are not black or nearly (the display form
// blanks to the border colour, red 1): { left, top, right, bottom }.
export function litBox(picture) {
  let left = Infinity, top = Infinity, right = -1, bottom = -1;
  for (let y = 0; y < picture.height; ++y) {
    for (let x = 0; x < picture.width; ++x) {
      const i = (y * picture.width + x) * 3;
      if (Math.max(picture.rgb[i], picture.rgb[i + 1], picture.rgb[i + 2]) > 8) {
        left = Math.min(left, x);
        right = Math.max(right, x);
        top = Math.min(top, y);
        bottom = Math.max(bottom, y);
      }
    }
  }
  return { left, top, right, bottom };
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Opens the page at `query` and waits for its opening picture (and, with
// run=1, for the show's layer).
export async function openPage(browser, url, query) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(`${url}${query}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.plorvanePictureDrawn !== undefined, { timeout: 20000 });
  page.pageErrors = errors;
  return page;
}

export async function showStats(page) {
  return JSON.parse(await page.evaluate(() => Module.ccall('plorvane_show_stats', 'string', [], [])));
}
