// Plays the browser build in headless Chromium as a phone would: touch events on a 390x844 screen, taps through
// the home garage to level 1, the autopilot drives it to the finish (its flag comes from the address), the page
// is reloaded and the coins must still be there. Fails on a blank canvas, a console error or an error in the
// game's log. Usage: node journey.js SITE_DIR OUT_DIR [journey|smoke]
'use strict';
const fs = require('fs');
const path = require('path');
const { serve, launch } = require('./browser');

const [siteDir, outDir, mode = 'journey'] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node journey.js SITE_DIR OUT_DIR [journey|smoke]');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const problems = [];
function fail(text) {
  problems.push(text);
  console.error('FAIL: ' + text);
}

async function waitFor(page, what, fn, timeoutMs, ...args) {
  try {
    await page.waitForFunction(fn, { timeout: timeoutMs, polling: 100 }, ...args);
  } catch (e) {
    throw new Error('timed out waiting for ' + what);
  }
}

const scene = page => page.evaluate(() => JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])));
const storedInt = (page, key) => page.evaluate(k => Module.ccall('kb_probe_stored_int', 'number', ['string'], [k]), key);

// The centre of a rect of the game (drawable pixels, origin at the bottom left) in CSS pixels of the page.
function centreOf(page, rect) {
  return page.evaluate(r => {
    const canvas = document.getElementById('canvas');
    const scale = canvas.clientWidth / canvas.width;
    return { x: (r.x + r.width / 2) * scale, y: (canvas.height - (r.y + r.height / 2)) * scale };
  }, rect);
}

// Taps the centre of a button of the game by its object's name.
async function tapButton(page, name) {
  const buttons = await page.evaluate(() => JSON.parse(Module.ccall('kb_probe_buttons', 'string', [], [])));
  const b = buttons.find(x => x.name === name);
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
  console.log('tapped the close button of a full-screen ad at ' + p.x.toFixed(0) + ',' + p.y.toFixed(0));
  return true;
}

// Colours of a screenshot, counted in the page (no image library needed here).
async function screenshot(page, name) {
  const file = path.join(outDir, name + '.png');
  const data = await page.screenshot({ encoding: 'base64' });
  fs.writeFileSync(file, Buffer.from(data, 'base64'));
  const stats = await page.evaluate(async b64 => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const ctx = c.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const px = ctx.getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    for (let i = 0; i < px.length; i += 4 * 97) colours.add((px[i] >> 3) << 10 | (px[i + 1] >> 3) << 5 | px[i + 2] >> 3);
    return { colours: colours.size };
  }, data);
  if (stats.colours < 16) fail(name + ': the canvas is blank or of one colour (' + stats.colours + ' colours)');
  console.log('screenshot ' + file + ' (' + stats.colours + ' colours)');
}

async function openPage(browser, base, query, log, prepare) {
  const page = await browser.newPage();
  if (prepare) await prepare(page);
  await page.emulate({
    viewport: { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: false },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Phone) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36',
  });
  page.on('console', msg => {
    const text = msg.text();
    log.push(text);
    if (process.env.KB_WEB_TEST_VERBOSE) console.log('  page: ' + text);
    if (msg.type() === 'error') fail('console error: ' + text);
    else if (/^error: /.test(text)) fail('error in the game log: ' + text);
  });
  page.on('pageerror', e => fail('page error: ' + e.message));
  const t0 = Date.now();
  await page.goto(base + '/' + query, { waitUntil: 'load' });
  await waitFor(page, 'the first drawn frame', () => typeof Module !== 'undefined' && Module.kbFirstFrame > 0, 60000);
  const firstFrame = await page.evaluate(() => Module.kbFirstFrame);
  console.log('first drawn frame ' + (firstFrame / 1000).toFixed(2) + ' s after navigation (' +
              ((Date.now() - t0) / 1000).toFixed(2) + ' s measured outside)');
  return { page, firstFrame };
}

async function journey(browser, base) {
  const log = [];
  const { page, firstFrame } = await openPage(browser, base, '?autopilot', log);
  const isolated = await page.evaluate(() => self.crossOriginIsolated === true);
  if (isolated) fail('the page is cross-origin isolated; it must run without special headers');
  await waitFor(page, 'the home garage', () => JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])).index === 0, 30000);
  await new Promise(r => setTimeout(r, 1500));  // the garage's stand settles
  await screenshot(page, '1-home-garage');
  // A first visit plays at the Auto preset (the page passes no quality of its own), started by the renderer.
  const quality = (await scene(page)).quality;
  console.log('graphics quality: ' + JSON.stringify(quality));
  if (!quality || quality.preset !== 'Auto' || !quality.auto)
    fail('the page does not play at the Auto quality preset (' + JSON.stringify(quality) + ')');
  // The settings screen's graphics tab shows what Auto applies; then back to the garage.
  await tapButton(page, 'SettingsButton');
  await new Promise(r => setTimeout(r, 500));
  await tapButton(page, 'Tab_Settings_graphics');
  await new Promise(r => setTimeout(r, 500));
  await screenshot(page, '1b-graphics-settings');
  await tapButton(page, 'SettingsClose');
  await new Promise(r => setTimeout(r, 500));
  const coinsBefore = await storedInt(page, 'Total_Coin');
  await tapButton(page, 'Next_btn');
  await waitFor(page, 'the level choice', () => JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])).index === 1, 30000);
  await new Promise(r => setTimeout(r, 800));
  await screenshot(page, '2-level-choice');
  await tapButton(page, 'Level1');
  await waitFor(page, 'level 1', () => JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])).index === 9, 30000);
  const finishLine = t => /reached the finish of scene 9/.test(t);
  // Level 1's finish is over (coins collected, the car claimed) when the autopilot drives level 2.
  const collected = () => window.kbLog && window.kbLog.some(t => /Autopilot: driving .* scene 10/.test(t));
  let shot = false;
  const start = Date.now();
  for (const deadline = Date.now() + 240000; !(await page.evaluate(collected));) {
    if (Date.now() > deadline) throw new Error('timed out waiting for the finish of level 1');
    if (await closeAd(page)) {
      await new Promise(r => setTimeout(r, 700));
      continue;
    }
    if (!shot && log.some(t => /Autopilot: driving/.test(t)) && Date.now() - start > 6000) {
      await screenshot(page, '3-level-1-driving');
      shot = true;
    }
    await new Promise(r => setTimeout(r, 300));
  }
  if (!log.some(finishLine)) fail('the autopilot did not reach the finish of level 1');
  if (!log.some(t => /Autopilot: pressed Collect/.test(t))) fail('the coins of level 1 were not collected');
  await screenshot(page, '4-level-1-finished');
  const coinsAfter = await storedInt(page, 'Total_Coin');
  console.log('coins: ' + coinsBefore + ' before level 1, ' + coinsAfter + ' after');
  if (!(coinsAfter > coinsBefore)) fail('finishing level 1 credited no coins');
  // Wait until the write has reached IndexedDB, then reload a plain page (no autopilot).
  await waitFor(page, 'the saved progress', () => !Module.kbSync.busy && !Module.kbSync.again, 10000);
  await page.goto(base + '/', { waitUntil: 'load' });
  await waitFor(page, 'the reloaded page', () => typeof Module !== 'undefined' && Module.kbFirstFrame > 0, 60000);
  const coinsReloaded = await storedInt(page, 'Total_Coin');
  console.log('coins after the reload: ' + coinsReloaded);
  if (coinsReloaded !== coinsAfter) fail('the coins did not survive the reload (' + coinsReloaded + ', was ' + coinsAfter + ')');
  await new Promise(r => setTimeout(r, 1500));
  await screenshot(page, '5-home-after-reload');
  await touchDrive(page);
  const notice = await page.evaluate(() => document.getElementById('notice').style.display === 'block' &&
                                           document.getElementById('notice').textContent);
  if (notice) fail('the page shows a notice: ' + notice);
  await page.close();
  await refusedStorage(browser, base);
  return firstFrame;
}

// Two fingers at once, as on a phone: one holds the pedal, the other the left steering control. The car must
// gain speed and steer left.
async function touchDrive(page) {
  await tapButton(page, 'Next_btn');
  await waitFor(page, 'the level choice', () => JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])).index === 1, 30000);
  await new Promise(r => setTimeout(r, 800));
  await tapButton(page, 'Level1');
  await waitFor(page, 'level 1', () => JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])).index === 9, 30000);
  for (let i = 0; i < 20; i++) {  // the level's interstitial, then the controls
    await new Promise(r => setTimeout(r, 500));
    if (await closeAd(page)) continue;
    const buttons = await page.evaluate(() => JSON.parse(Module.ccall('kb_probe_buttons', 'string', [], [])));
    if (buttons.some(b => b.name === 'Accelerate')) break;
    if (buttons.some(b => b.name === 'Info_ok')) await tapButton(page, 'Info_ok');  // the level's briefing
  }
  const buttons = await page.evaluate(() => JSON.parse(Module.ccall('kb_probe_buttons', 'string', [], [])));
  const control = name => {
    const b = buttons.find(x => x.name === name);
    if (!b) throw new Error('no touch control ' + name + ' on screen');
    return centreOf(page, b.rect);
  };
  const pedal = await control('Accelerate');
  const left = await control('SteerLeft');
  const cdp = await page.target().createCDPSession();
  const point = (p, id) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point(pedal, 1)] });
  await new Promise(r => setTimeout(r, 300));
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point(pedal, 1), point(left, 2)] });
  let best = { speed: 0, steer: 0 };
  for (let i = 0; i < 30; i++) {
    await new Promise(r => setTimeout(r, 100));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point(pedal, 1), point(left, 2)] });
    const car = (await scene(page)).car || { speed: 0, steer: 0 };
    best = { speed: Math.max(best.speed, car.speed), steer: Math.min(best.steer, car.steer) };
  }
  await screenshot(page, '6-touch-driving');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  console.log('two-finger drive: ' + best.speed.toFixed(0) + ' km/h, steering ' + best.steer.toFixed(1) + ' degrees');
  if (!(best.speed > 5)) fail('holding the pedal did not move the car (' + best.speed + ' km/h)');
  if (!(best.steer < -1)) fail('holding the left control with a second finger did not steer (' + best.steer + ' degrees)');
}

// A browser that refuses storage (private mode, storage blocked): the page says so and the game goes on.
async function refusedStorage(browser, base) {
  const log = [];
  const noStorage = page => page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', { get: () => undefined });
  });
  const { page } = await openPage(browser, base, '', log, noStorage);
  const notice = await page.evaluate(() => document.getElementById('notice').style.display === 'block' &&
                                           document.getElementById('notice').textContent);
  if (!notice) fail('without storage the page shows no notice');
  else console.log('without storage: "' + notice + '"');
  await new Promise(r => setTimeout(r, 1000));
  await screenshot(page, '7-without-storage');
  await tapButton(page, 'Next_btn');
  await waitFor(page, 'the level choice without storage',
                () => JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])).index === 1, 30000);
  await page.close();
}

// The short run: the page starts, draws the garage (not blank), a tap reaches the level choice, no error.
async function smoke(browser, base) {
  const log = [];
  const { page, firstFrame } = await openPage(browser, base, '', log);
  await waitFor(page, 'the home garage', () => JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])).index === 0, 30000);
  await new Promise(r => setTimeout(r, 1000));
  await screenshot(page, 'smoke-home-garage');
  await tapButton(page, 'Next_btn');
  await waitFor(page, 'the level choice', () => JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])).index === 1, 30000);
  return firstFrame;
}

(async () => {
  const server = await serve(siteDir);
  const base = 'http://127.0.0.1:' + server.address().port;
  const chromium = await launch();
  const browser = chromium.browser;
  let code = 0;
  try {
    const run = mode === 'smoke' ? smoke : journey;
    const firstFrame = await run(browser, base);
    console.log('page load to first drawn frame: ' + (firstFrame / 1000).toFixed(2) + ' s');
  } catch (e) {
    fail(e.message);
  } finally {
    await chromium.close();
    server.close();
  }
  if (problems.length) {
    console.error('web test (' + mode + '): ' + problems.length + ' problem(s)');
    code = 1;
  } else {
    console.log('web test (' + mode + '): passed');
  }
  process.exit(code);
})();
