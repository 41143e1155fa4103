// Plays the browser build in headless Chromium as a phone would: touch events on a 390x844 screen, taps through
// the home garage to level 1, the autopilot drives it to the finish (its flag comes from the address), the
// browser is closed 100 ms after the coins change and started again on the same profile, and the coins must still
// be there. Fails on a blank canvas, a console error or an error in the game's log.
// Usage: node journey.js SITE_DIR OUT_DIR [journey|smoke]
'use strict';
const fs = require('fs');
const { serve, launch } = require('./browser');
const {
  inPage, phone, problems, fail, sleep, waitFor, waitForScene, scene, buttons: probeButtons, storedInt, centreOf,
  tapButton, closeAd, openLevel1, turnOnItsSide,
  screenshot, openPage, toast,
} = require('./game-page');

const [siteDir, outDir, mode = 'journey'] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node journey.js SITE_DIR OUT_DIR [journey|smoke]');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });

const journeyPhone = { ...phone, deviceScaleFactor: 1 };  // the long drive at one pixel per point
const shot = (page, name) => screenshot(page, outDir, name).then(f => console.log('screenshot ' + f));

async function journey(chromium, base) {
  const { page, log, firstFrame } = await openPage(chromium.browser, base, '?autopilot', { viewport: journeyPhone });
  const isolated = await inPage(page, () => self.crossOriginIsolated === true);
  if (isolated) fail('the page is cross-origin isolated; it must run without special headers');
  await waitForScene(page, 0, 'the home garage');
  await sleep(1500);  // the garage's stand settles
  await shot(page, '1-home-garage');
  // A first visit plays at the Auto preset (the page passes no quality of its own), started by the renderer.
  const quality = (await scene(page)).quality;
  console.log('graphics quality: ' + JSON.stringify(quality));
  if (!quality || quality.preset !== 'Auto' || !quality.auto)
    fail('the page does not play at the Auto quality preset (' + JSON.stringify(quality) + ')');
  // The settings screen's graphics tab shows what Auto applies; then back to the garage.
  await tapButton(page, 'SettingsButton');
  await sleep(500);
  await tapButton(page, 'Tab_Settings_graphics');
  await sleep(500);
  await shot(page, '1b-graphics-settings');
  await tapButton(page, 'SettingsClose');
  await sleep(500);
  const coinsBefore = await storedInt(page, 'Total_Coin');
  await tapButton(page, 'Next_btn');
  await waitForScene(page, 1, 'the level choice');
  await sleep(800);
  await shot(page, '2-level-choice');
  await turnOnItsSide(page);
  await tapButton(page, 'Level1');
  await waitForScene(page, 9, 'level 1');
  const finished = () => window.kbLog && window.kbLog.some(t => /reached the finish of scene 9/.test(t));
  let shotTaken = false;
  const start = Date.now();
  for (const deadline = Date.now() + 240000; !(await inPage(page, finished));) {
    if (Date.now() > deadline) throw new Error('timed out waiting for the finish of level 1');
    if (await closeAd(page)) {
      await sleep(700);
      continue;
    }
    if (!shotTaken && log.some(t => /Autopilot: driving/.test(t)) && Date.now() - start > 6000) {
      await shot(page, '3-level-1-driving');
      shotTaken = true;
    }
    await sleep(300);
  }
  await shot(page, '4-level-1-finish');
  // The coins land in the store while the finish plays: the browser closes 100 ms after they change.
  await waitFor(page, 'the coins of level 1', before => Module.ccall('kb_probe_stored_int', 'number', ['string'],
                ['Total_Coin']) > before, 60000, coinsBefore);
  await sleep(100);
  const coinsAfter = await storedInt(page, 'Total_Coin');  // more may land while the browser closes
  console.log('coins: ' + coinsBefore + ' before level 1, ' + coinsAfter + ' 100 ms after the first credit; ' +
              'closing the browser now');
  await chromium.restart();
  const again = await openPage(chromium.browser, base, '', { viewport: journeyPhone });
  const coinsReloaded = await storedInt(again.page, 'Total_Coin');
  console.log('coins after a browser restart: ' + coinsReloaded);
  if (!(coinsReloaded >= coinsAfter))
    fail('coins were lost closing the browser 100 ms after they changed (' + coinsReloaded + ', was ' + coinsAfter +
         ')');
  await sleep(1500);
  await shot(again.page, '5-home-after-restart');
  await touchDrive(again.page);
  const notice = await toast(again.page);
  if (notice) fail('the page shows a notice: ' + notice);
  await again.page.close();
  await refusedStorage(chromium.browser, base);
  return firstFrame;
}

// Two fingers at once, as on a phone: one holds the pedal, the other the left steering control. The car must
// gain speed and steer left.
async function touchDrive(page) {
  await openLevel1(page);
  const buttons = await probeButtons(page);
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
  await sleep(300);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point(pedal, 1), point(left, 2)] });
  let best = { speed: 0, steer: 0 };
  for (let i = 0; i < 30; i++) {
    await sleep(100);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point(pedal, 1), point(left, 2)] });
    const car = (await scene(page)).car || { speed: 0, steer: 0 };
    best = { speed: Math.max(best.speed, car.speed), steer: Math.min(best.steer, car.steer) };
  }
  await shot(page, '6-touch-driving');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  console.log('two-finger drive: ' + best.speed.toFixed(0) + ' km/h, steering ' + best.steer.toFixed(1) + ' degrees');
  if (!(best.speed > 5)) fail('holding the pedal did not move the car (' + best.speed + ' km/h)');
  if (!(best.steer < -1)) fail('holding the left control with a second finger did not steer (' + best.steer + ' degrees)');
}

// A browser that refuses storage (private mode, storage blocked): the page says so and the game goes on.
async function refusedStorage(browser, base) {
  const noStorage = page => page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', { get: () => undefined });
  });
  const { page } = await openPage(browser, base, '', { viewport: journeyPhone, prepare: noStorage });
  const notice = await toast(page);
  if (!notice) fail('without storage the page shows no notice');
  else console.log('without storage: "' + notice + '"');
  await sleep(1000);
  await shot(page, '7-without-storage');
  await tapButton(page, 'Next_btn');
  await waitForScene(page, 1, 'the level choice without storage');
  await page.close();
}

// The short run: the page starts, draws the garage (not blank), a tap reaches the level choice, no error.
async function smoke(chromium, base) {
  const { page, firstFrame } = await openPage(chromium.browser, base, '', { viewport: journeyPhone });
  await waitForScene(page, 0, 'the home garage');
  await sleep(1000);
  await shot(page, 'smoke-home-garage');
  await tapButton(page, 'Next_btn');
  await waitForScene(page, 1, 'the level choice');
  return firstFrame;
}

(async () => {
  const server = await serve(siteDir);
  const base = 'http://127.0.0.1:' + server.address().port;
  const chromium = await launch();
  try {
    const run = mode === 'smoke' ? smoke : journey;
    const firstFrame = await run(chromium, base);
    console.log('page load to first drawn frame: ' + (firstFrame / 1000).toFixed(2) + ' s');
  } catch (e) {
    fail(e.message);
  } finally {
    await chromium.close();
    server.close();
  }
  if (problems.length) {
    console.error('web test (' + mode + '): ' + problems.length + ' problem(s)');
    process.exit(1);
  }
  console.log('web test (' + mode + '): passed');
  process.exit(0);
})();
