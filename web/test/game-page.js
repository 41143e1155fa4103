// What the page tests share about the game in a page: phones to emulate, opening the page as one, reading the
// game through its probes, tapping its buttons, screenshots that must not be blank, and the list of problems.
'use strict';
const fs = require('fs');
const path = require('path');

const phoneAgent = 'Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 ' +
                   'Mobile Safari/537.36';
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: false };

const problems = [];
function fail(text) {
  problems.push(text);
  console.error('FAIL: ' + text);
}

const sleep = ms => new Promise(r => setTimeout(r, ms));

// Runs fn(...args) in the page and gives its value. Not through puppeteer's evaluate, which runs as the player's
// gesture (the page could then start its sound or go fullscreen without a tap): a plain evaluation over CDP.
const sessions = new WeakMap();
async function inPage(page, fn, ...args) {
  if (!sessions.has(page)) sessions.set(page, await page.target().createCDPSession());
  const r = await sessions.get(page).send('Runtime.evaluate', {
    expression: '(' + fn.toString() + ')(...' + JSON.stringify(args) + ')', returnByValue: true, awaitPromise: true,
    userGesture: false });
  if (r.exceptionDetails) {
    const e = r.exceptionDetails;
    throw new Error('in the page: ' + (e.exception && e.exception.description || e.text));
  }
  return r.result.value;
}

async function waitFor(page, what, fn, timeoutMs, ...args) {
  for (const deadline = Date.now() + timeoutMs; ;) {
    if (await inPage(page, fn, ...args).catch(() => false)) return;
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    await sleep(100);
  }
}

const scene = page => inPage(page, () => JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])));
const buttons = page => inPage(page, () => JSON.parse(Module.ccall('kb_probe_buttons', 'string', [], [])));
const layout = page => inPage(page, () => JSON.parse(Module.ccall('kb_layout_dump', 'string', [], [])));
const storedInt = (page, key) => inPage(page, k => Module.ccall('kb_probe_stored_int', 'number', ['string'], [k]), key);

async function waitForScene(page, index, what, timeoutMs = 30000) {
  await waitFor(page, what, i => JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])).index === i, timeoutMs,
                index);
}

// The centre of a rect of the game (drawable pixels, origin at the bottom left) in CSS pixels of the page.
function centreOf(page, rect) {
  return inPage(page, r => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    const scale = canvas.clientWidth / canvas.width;
    return { x: box.left + (r.x + r.width / 2) * scale, y: box.top + (canvas.height - (r.y + r.height / 2)) * scale };
  }, rect);
}

async function hasButton(page, name) {
  return (await buttons(page)).some(b => b.name === name);
}

// Taps the centre of a button of the game by its object's name.
async function tapButton(page, name) {
  const b = (await buttons(page)).find(x => x.name === name);
  if (!b) throw new Error('no button ' + name + ' on screen');
  const p = await centreOf(page, b.rect);
  await page.touchscreen.tap(p.x, p.y);
}

// Closes a full-screen ad, as a player does, with a tap on its close button; true when there was one.
async function closeAd(page) {
  const s = await scene(page);
  if (!s.adClose) return false;
  const p = await centreOf(page, s.adClose);
  await page.touchscreen.tap(p.x, p.y);
  return true;
}

// Waits for scene `index` with `button` on screen, closing the interstitials that may come on the way.
async function arrive(page, index, what, button) {
  for (const deadline = Date.now() + 60000; ;) {
    if (Date.now() > deadline) throw new Error('timed out waiting for ' + what);
    if (!(await closeAd(page)) && (await scene(page)).index === index && (await hasButton(page, button))) break;
    await sleep(400);
  }
  await sleep(500);
}

// Taps through a level's start (its interstitial and its briefing) until the driving controls show.
async function startDriving(page) {
  for (let i = 0; i < 40; i++) {
    await sleep(500);
    if (await closeAd(page)) continue;
    const names = (await buttons(page)).map(b => b.name);
    if (names.includes('Accelerate')) return;
    if (names.includes('Info_ok')) await tapButton(page, 'Info_ok');
  }
  throw new Error('the driving controls did not show');
}

// Waits until the game has laid out for a page of width x height CSS px (after a resize or a rotation).
async function waitForLayout(page, width, height) {
  await waitFor(page, 'the game laid out for ' + width + 'x' + height, size => {
    const d = JSON.parse(Module.ccall('kb_layout_dump', 'string', [], []));
    return Math.abs(d.width - size.width) < 1 && Math.abs(d.height - size.height) < 1;
  }, 5000, { width, height });
  await sleep(300);
}

// Turns the phone on its side (driving wants it so: upright, a level asks to be turned and waits paused).
async function turnOnItsSide(page) {
  const v = page.viewport();
  if (v.width > v.height) return;
  await page.setViewport({ ...v, width: v.height, height: v.width, isLandscape: true });
  await waitForLayout(page, v.height, v.width);
}

// From the home garage by touch to level 1 with its driving controls on screen, the phone on its side.
async function openLevel1(page) {
  await tapButton(page, 'Next_btn');
  await waitForScene(page, 1, 'the level choice');
  await sleep(800);
  await turnOnItsSide(page);
  await tapButton(page, 'Level1');
  await waitForScene(page, 9, 'level 1');
  await startDriving(page);
}

// Writes a screenshot to OUT_DIR/NAME.png; fails when it is blank or of one colour (counted in the page).
async function screenshot(page, outDir, name) {
  const file = path.join(outDir, name + '.png');
  const data = await page.screenshot({ encoding: 'base64' });
  fs.writeFileSync(file, Buffer.from(data, 'base64'));
  const colours = await inPage(page, async b64 => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const px = ctx.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 97) seen.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | px[i + 2] >> 3);
    return seen.size;
  }, data);
  if (colours < 16) fail(name + ': the canvas is blank or of one colour (' + colours + ' colours)');
  return file;
}

// Opens the page as a phone (touch only) and waits for the first drawn frame. `prepare(page)` runs before.
async function openPage(browser, base, query, options = {}) {
  const page = await browser.newPage();
  if (options.prepare) await options.prepare(page);
  await page.emulate({ viewport: options.viewport || phone, userAgent: phoneAgent });
  const log = [];
  page.on('console', msg => {
    const text = msg.text();
    log.push(text);
    if (process.env.KB_WEB_TEST_VERBOSE) console.log('  page: ' + text);
    if (options.allowErrors && options.allowErrors.test(text)) return;  // what the check provokes
    if (msg.type() === 'error') fail('console error: ' + text);
    else if (/^error: /.test(text)) fail('error in the game log: ' + text);
  });
  page.on('pageerror', e => fail('page error: ' + e.message));
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }),
                     page.goto(base + '/_open?to=' + encodeURIComponent('/' + query))]);
  await waitFor(page, 'the first drawn frame', () => typeof Module !== 'undefined' && Module.kbFirstFrame > 0, 60000);
  const firstFrame = await inPage(page, () => Module.kbFirstFrame);
  return { page, log, firstFrame };
}

// The toast: its text when shown, else null.
const toast = page => inPage(page, () => {
  const bar = document.getElementById('toast');
  return bar.style.display === 'flex' ? document.getElementById('toast-text').textContent : null;
});

module.exports = {
  inPage, phone, problems, fail, sleep, waitFor, waitForScene, scene, buttons, layout, storedInt, centreOf, hasButton,
  tapButton, closeAd, startDriving, openLevel1, screenshot, openPage, toast, waitForLayout, turnOnItsSide, arrive,
};
