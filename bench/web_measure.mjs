// The web page's figures in headless Chromium (run by bench/web_measure.sh):
//   node bench/web_measure.mjs PAGE_FOLDER NATIVE_PROGRAM SECONDS
// first picture against the native --render, the drifting shape's frames
// and speed, the sprite as a moved canvas against drawn per frame, and the
// animation frames asked for while a pattern waits.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, openPage, serve, showStats, sleep } from '../tests/platform/web/page_support.mjs';

const [pageFolder, native, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 10);
const home = fs.mkdtempSync(path.join(os.tmpdir(), 'plorvane-web-bench-'));
const server = await serve(pageFolder);
const browser = await launch(1280, 720);
// CPU seconds (user and system) of the browser and every process below it.
function browserCpu() {
  const root = browser.process().pid;
  const stats = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^[0-9]+$/.test(name)) continue;
    try {
      const text = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
      stats.set(Number(name), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch { /* gone */ }
  }
  let ticks = 0;
  for (const [pid, s] of stats) {
    for (let p = pid; p > 1 && stats.has(p); p = stats.get(p).parent) {
      if (p === root) { ticks += s.ticks; break; }
    }
  }
  return ticks / 100;  // USER_HZ
}
const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];

function nativeMs(width, height, rounds = 5) {
  const times = [];
  for (let i = 0; i < rounds; ++i) {
    const start = process.hrtime.bigint();
    const run = spawnSync(native, ['--render', path.join(home, 'n.bmp'), '--size', `${width}x${height}`, '--seed', '3'],
                          { env: { ...process.env, PLORVANE_HOME: home } });
    if (run.status !== 0) throw new Error(String(run.stderr));
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(times);
}

// First picture: the page from its address to its picture on the canvas,
// and the picture alone drawn at 1920 x 1080 in the page, each against the
// native program's whole run for the same size.
{
  const opens = [], draws = [], ownParts = [];
  let size = null;
  for (let i = 0; i < 5; ++i) {
    const page = await openPage(browser, server.url, '?seed=3');
    opens.push(await page.evaluate(() => window.plorvanePictureDrawn));
    // The page's own part: from the moment its program and module had
    // arrived (the browser's navigation and loading before that) to the
    // picture.
    ownParts.push(await page.evaluate(() => {
      const arrived = Math.max(...performance.getEntriesByType('resource')
        .filter((e) => /plorvane(-page)?\.(js|wasm)$/.test(e.name)).map((e) => e.responseEnd));
      return window.plorvanePictureDrawn - arrived;
    }));
    size ??= await page.$eval('#picture', (c) => ({ width: c.width, height: c.height }));
    draws.push(await page.evaluate(() => {
      const start = performance.now();
      Module.ccall('plorvane_draw_picture', 'string', ['string', 'string', 'number', 'number'],
                   ['seed=3', 'picture', 1920, 1080]);
      return performance.now() - start;
    }));
    await page.close();
  }
  const nativeCanvas = nativeMs(size.width, size.height);
  const nativeFull = nativeMs(1920, 1080);
  console.log(`first picture, Chromium: page opened to picture ${median(opens).toFixed(1)} ms at ` +
              `${size.width}x${size.height}; native --render ${nativeCanvas.toFixed(1)} ms; ratio ` +
              `${(median(opens) / nativeCanvas).toFixed(2)} (goal <= 2)`);
  console.log(`first picture, Chromium: from the page's program and module arrived to picture ` +
              `${median(ownParts).toFixed(1)} ms at ${size.width}x${size.height}; ratio ` +
              `${(median(ownParts) / nativeCanvas).toFixed(2)} (the browser's own navigation and loading left out)`);
  console.log(`first picture, Chromium: drawn at 1920x1080 ${median(draws).toFixed(1)} ms; native --render ` +
              `${nativeFull.toFixed(1)} ms; ratio ${(median(draws) / nativeFull).toFixed(2)} (goal <= 2)`);
}

// The drifting shape over `seconds`: frame intervals, and its speed along
// each axis from its place sampled every 100 ms.
async function drift(query, spriteDraw, forSeconds) {
  const page = await browser.newPage();
  if (!spriteDraw) await page.evaluateOnNewDocument(() => { window.PLORVANE_SPRITE_ELEMENT = true; });
  await page.goto(`${server.url}${query}`, { waitUntil: 'load' });
  await page.waitForSelector('#plorvane-show');
  await sleep(500);
  const startMetrics = await page.metrics();
  const startCpu = browserCpu();
  const startStats = await showStats(page);
  let travelled = 0, last = startStats;
  const until = Date.now() + forSeconds * 1000;
  while (Date.now() < until) {
    await sleep(100);
    const s = await showStats(page);
    travelled += Math.abs(s.spriteLeft - last.spriteLeft);
    last = s;
  }
  const endMetrics = await page.metrics();
  const cpu = (browserCpu() - startCpu) / forSeconds;
  const times = last.frameTimes.filter((t) => t > startStats.frameTimes[startStats.frameTimes.length - 1]);
  const intervals = times.slice(1).map((t, i) => t - times[i]);
  const usual = median(intervals);
  await page.close();
  return {
    frames: intervals.length,
    usual,
    longest: Math.max(...intervals),
    over2: intervals.filter((v) => v > 2 * usual).length,
    speed: travelled / forSeconds,
    taskMs: ((endMetrics.TaskDuration - startMetrics.TaskDuration) * 1000) / forSeconds,
    cpu,
  };
}

for (const [label, query, draw] of [
  ['fast, sprite canvas moved', '?shapes=single&speed=fast&seed=3&run=1', false],
  ['fast, sprite drawn per frame', '?shapes=single&speed=fast&seed=3&run=1', true],
  ['slow, sprite drawn per frame', '?shapes=single&speed=slow&seed=3&run=1', true],
]) {
  const r = await drift(query, draw, seconds);
  console.log(`${label}: ${r.frames} frames, usual ${r.usual.toFixed(2)} ms, longest ${r.longest.toFixed(2)} ms, ` +
              `${r.over2} longer than 2 intervals; ${r.speed.toFixed(1)} px/s across; ` +
              `tab's task time ${r.taskMs.toFixed(1)} ms per second; Chromium's CPU (all its processes) ` +
              `${(r.cpu * 100).toFixed(1)} % of a core`);
}

// A pattern between pictures: no animation frames.
{
  const page = await openPage(browser, server.url, '?seed=3&run=1&seconds=50');
  await page.waitForSelector('#plorvane-show');
  await sleep(500);
  const before = await showStats(page);
  const m0 = await page.metrics();
  await sleep(5000);
  const after = await showStats(page);
  const m1 = await page.metrics();
  console.log(`pattern waiting 5 s: ${after.framesRequested - before.framesRequested} animation frames requested, ` +
              `tab's task time ${((m1.TaskDuration - m0.TaskDuration) * 1000 / 5).toFixed(2)} ms per second`);
  await page.close();
}

await browser.close();
server.close();
fs.rmSync(home, { recursive: true, force: true });
