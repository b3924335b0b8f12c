// The web page in headless Chromium, served over http from the web build's
// page folder:
//   node page_test.mjs PAGE_FOLDER NATIVE_PROGRAM
// The opening picture and a run's first picture against the native
// program's --render, Start and its end by a key and by the third move, a
// bad value named on the page, the drifting shape moving, and a pattern
// waiting for its next picture without animation frames.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {
  canvasRgb, hash, launch, litBox, nativeRender, openPage, pngRgb, serve, showStats, sleep, writeSettings,
} from './page_support.mjs';

const [pageFolder, native] = process.argv.slice(2);
const WIDTH = 800, HEIGHT = 600;
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'plorvane-page-test-'));

// The display's defaults as a settings file's line 1 (see web_page_options.h).
const DEFAULTS = [20, 200, 0, 2, 1, 0, 2, 1, 1, 0, 0, 1, 0, 10, 0, 0, 0, 0, 0, 1, 0, 0, 0];
function home(name, edit = {}, palette = []) {
  const folder = path.join(work, name);
  const fields = DEFAULTS.slice();
  for (const [at, value] of Object.entries(edit)) fields[at] = value;
  if (palette.length) fields[21] = palette.length;
  writeSettings(folder, fields.join(' '), palette);
  return folder;
}
const emptyHome = path.join(work, 'empty');
fs.mkdirSync(emptyHome);

const server = await serve(pageFolder);
const browser = await launch(WIDTH, HEIGHT);
let passed = 0, failed = 0;

async function test(name, body) {
  try {
    await body();
    passed += 1;
    console.log(`ok: ${name}`);
  } catch (e) {
    failed += 1;
    console.log(`FAILED: ${name}: ${e && e.stack ? e.stack : e}`);
  }
}
function check(condition, message) {
  if (!condition) throw new Error(message);
}
const running = (page) => page.evaluate(() => document.getElementById('plorvane-show') !== null);

// The opening picture: the canvas holds the native render's pixels for the
// same settings, seed and size.
const openingCases = [
  { query: '?seed=3', home: emptyHome, seed: 3 },
  // fields: 8 pattern mode, 1 size, 4/19/20 colour mode, 3 style
  { query: '?shapes=single&size=150&colours=basic&style=regular&seed=11',
    home: home('single', { 8: 0, 1: 150, 4: 0, 19: 0, 3: 1 }), seed: 11 },
  { query: '?shapes=pattern&palette=ff0000,00ff00,0000ff&seed=1', home: home('palette', {}, [255, 65280, 16711680]), seed: 1 },
  // A random palette: the page has no palette folder, as the native run has none.
  { query: '?shapes=single&colours=random&seed=5', home: home('random', { 8: 0, 20: 1 }), seed: 5 },
  { query: '?shapes=single&motion=stationary&colours=true&seed=18446744073709551615',
    home: home('stationary', { 8: 0, 12: 1, 19: 0 }), seed: '18446744073709551615' },
];
for (const c of openingCases) {
  await test(`opening picture ${c.query} is the native render's`, async () => {
    const page = await openPage(browser, server.url, c.query);
    const shown = await canvasRgb(page, '#picture');
    const expected = nativeRender(native, c.home, shown.width, shown.height, c.seed);
    check(hash(shown) === hash(expected), `canvas ${hash(shown)} != native ${hash(expected)} at ${shown.width}x${shown.height}`);
    check(page.pageErrors.length === 0, page.pageErrors.join('; '));
    await page.close();
  });
}

await test('run=1 shows the native render 1:1 at the window size', async () => {
  const page = await openPage(browser, server.url, '?seed=3&run=1');
  await page.waitForSelector('#plorvane-show');
  await sleep(300);
  const shot = pngRgb(Buffer.from(await page.screenshot({ type: 'png' })));
  const expected = nativeRender(native, emptyHome, WIDTH, HEIGHT, 3);
  check(shot.width === WIDTH && shot.height === HEIGHT, `screenshot ${shot.width}x${shot.height}`);
  check(hash(shot) === hash(expected), `screenshot ${hash(shot)} != native ${hash(expected)}`);
  const cursor = await page.$eval('#plorvane-show', (layer) => getComputedStyle(layer).cursor);
  check(cursor === 'none', `the pointer shows (${cursor})`);
  await page.close();
});

await test('Start goes full screen, a key ends the run and the page comes back', async () => {
  const page = await openPage(browser, server.url, '?seed=3&shapes=single');
  await page.click('#start');
  await page.waitForSelector('#plorvane-show', { timeout: 5000 });
  check(await page.evaluate(() => document.fullscreenElement !== null), 'not full screen');
  await sleep(300);
  await page.keyboard.press('KeyA');
  await page.waitForSelector('#plorvane-show', { hidden: true, timeout: 5000 });
  await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 5000 });
  check(await page.$eval('#start', (b) => b.offsetParent !== null), 'Start is not shown');
  check(await page.evaluate(() => getComputedStyle(document.documentElement).cursor !== 'none'), 'the pointer stays hidden');
  // A second run starts again, and a button ends it.
  await page.click('#start');
  await page.waitForSelector('#plorvane-show', { timeout: 5000 });
  await sleep(300);
  await page.mouse.down();
  await page.waitForSelector('#plorvane-show', { hidden: true, timeout: 5000 });
  await page.close();
});

await test('two pointer moves leave the run going, the third ends it', async () => {
  const page = await openPage(browser, server.url, '?seed=3&run=1');
  await page.waitForSelector('#plorvane-show');
  await sleep(300);
  await page.mouse.move(100, 100);
  await page.mouse.move(140, 120);
  await sleep(500);
  check(await running(page), 'two moves ended the run');
  await page.mouse.move(180, 160);
  await page.waitForSelector('#plorvane-show', { hidden: true, timeout: 5000 });
  await page.close();
});

await test('a bad value is named on the page, and the picture is drawn without it', async () => {
  const page = await openPage(browser, server.url, '?size=abc&seed=3');
  const text = await page.$eval('#error', (e) => (e.hidden ? '' : e.textContent));
  check(text.includes('size needs a number, not: abc'), `error box says: "${text}"`);
  const shown = await canvasRgb(page, '#picture');
  const expected = nativeRender(native, emptyHome, shown.width, shown.height, 3);
  check(hash(shown) === hash(expected), 'the picture is not the one without the bad value');
  await page.close();
});

await test('the form sets the settings, the address shows them and the browser keeps them', async () => {
  const page = await openPage(browser, server.url, '');
  await page.select('select[name=shapes]', 'single');
  await page.select('select[name=colours]', 'basic');
  await page.type('input[name=size]', '120');
  await page.type('input[name=seed]', '7');
  await page.click('#settings button[type=submit]');
  await page.waitForFunction(() => location.search !== '');
  const search = await page.evaluate(() => location.search);
  check(search === '?shapes=single&colours=basic&size=120&seed=7', `address ${search}`);
  const expectedHome = home('form', { 8: 0, 1: 120, 4: 0, 19: 0 });
  let shown = await canvasRgb(page, '#picture');
  check(hash(shown) === hash(nativeRender(native, expectedHome, shown.width, shown.height, 7)), 'applied picture');
  // Back without settings in the address: the kept ones.
  await page.goto(`${server.url}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.plorvanePictureDrawn !== undefined);
  check(await page.$eval('input[name=size]', (e) => e.value) === '120', 'the form lost the size');
  shown = await canvasRgb(page, '#picture');
  check(hash(shown) === hash(nativeRender(native, expectedHome, shown.width, shown.height, 7)), 'kept picture');
  // Defaults forgets them.
  await page.click('#defaults');
  check(await page.evaluate(() => localStorage.getItem('plorvane.settings')) === null, 'still kept');
  await page.close();
});

// The shape drawn onto the form at each frame (the page's way) and as a
// canvas of its own moved over it.
for (const element of [false, true]) {
  await test(`the drifting shape has moved between two screenshots (${element ? 'its own canvas' : 'drawn'})`, async () => {
    const page = await browser.newPage();
    if (element) await page.evaluateOnNewDocument(() => { window.PLORVANE_SPRITE_ELEMENT = true; });
    await page.goto(`${server.url}?shapes=single&size=100&seed=3&run=1`, { waitUntil: 'load' });
    await page.waitForSelector('#plorvane-show');
    await sleep(200);
    const first = litBox(pngRgb(Buffer.from(await page.screenshot({ type: 'png' }))));
    await sleep(1000);
    const second = litBox(pngRgb(Buffer.from(await page.screenshot({ type: 'png' }))));
    check(first.right >= 0 && second.right >= 0, 'no shape on the screen');
    // One shape, not a trail: the lit box is the shape's square.
    check(second.right - second.left <= 102 && second.bottom - second.top <= 102,
          `lit box ${JSON.stringify(second)}`);
    const moved = Math.hypot(second.left - first.left, second.top - first.top);
    // Fast speed is 250 px/s on each axis (less where it turned at an edge).
    check(moved >= 100, `moved ${moved.toFixed(1)} px in 1 s`);
    await page.close();
  });
}

await test('the slow shape moves by one pixel a tick, not faster', async () => {
  const page = await openPage(browser, server.url, '?shapes=single&speed=slow&size=60&seed=3&run=1');
  await page.waitForSelector('#plorvane-show');
  await sleep(300);
  let last = await showStats(page), across = 0;
  const start = Date.now();
  while (Date.now() - start < 2000) {
    await sleep(100);
    const s = await showStats(page);
    across += Math.abs(s.spriteLeft - last.spriteLeft);
    last = s;
  }
  const speed = across / ((Date.now() - start) / 1000);
  // 64 ticks a second at most (a late frame loses ticks, none is added).
  check(speed > 0 && speed <= 70, `${speed.toFixed(1)} px/s`);
  await page.close();
});

await test('a pattern waits for its next picture without animation frames', async () => {
  const page = await openPage(browser, server.url, '?seed=3&run=1&seconds=50');
  await page.waitForSelector('#plorvane-show');
  await sleep(500);
  const before = await showStats(page);
  await sleep(2000);
  const after = await showStats(page);
  check(after.running, 'the run ended');
  check(after.framesRequested === before.framesRequested,
        `${after.framesRequested - before.framesRequested} frames requested while waiting`);
  check(after.timeoutsSet >= 1, 'no timeout for the next picture');
  await page.close();
});

await browser.close();
server.close();
fs.rmSync(work, { recursive: true, force: true });
console.log('web page in Chromium:');
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
