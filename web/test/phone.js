// The page's behaviour on a phone (390x844 at 3 pixels per point, touch only, the strict autoplay policy):
// storage that fails and recovers, the toast, sound that starts on the first tap, a hidden page that pauses,
// Back and Forward, fullscreen on its tap with a rotation in it, keyboard hints only after a key, and the
// installed page offline.
// Usage: node phone.js SITE_DIR OUT_DIR [storage|audio|history|fullscreen|keys|offline ...]
'use strict';
const fs = require('fs');
const { serve, launch } = require('./browser');
const {
  inPage, phone, problems, fail, sleep, waitFor, waitForScene, scene, layout, hasButton, tapButton,
  openLevel1, screenshot, openPage, toast, arrive,
} = require('./game-page');

const [siteDir, outDir, ...only] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node phone.js SITE_DIR OUT_DIR [storage|audio|history|fullscreen|keys|offline ...]');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const shot = (page, name) => screenshot(page, outDir, 'phone-' + name);
const audioState = page => inPage(page, () => (Module.SDL2 && Module.SDL2.audioContext &&
                                                 Module.SDL2.audioContext.state) || 'none');

// The quota at 1 byte: the save fails, the toast names the cause within 2 s and covers nothing, the game plays
// on, a dismissed toast stays away while the same failure repeats; the quota back, the next save lands and
// outlasts a browser restart.
async function storage(chromium, base) {
  // Chromium takes an origin's quota when the page first opens its storage: it is set before.
  let cdp = null;
  const quota = async page => {
    cdp = await page.target().createCDPSession();
    await cdp.send('Storage.overrideQuotaForOrigin', { origin: base, quotaSize: 1 });
  };
  let { page } = await openPage(chromium.browser, base, '', { viewport: phone, prepare: quota });
  await waitForScene(page, 0, 'the home garage');
  // The first write of a visit may fail at once: its toast settles before the taps aim.
  await waitFor(page, 'a first toast', () => document.getElementById('toast').style.display === 'flex', 1500)
    .catch(() => {});
  await sleep(300);
  await tapButton(page, 'SettingsButton');
  await sleep(400);
  await tapButton(page, 'Tab_Settings_graphics');
  await sleep(400);
  await tapButton(page, 'QualityNext');
  await sleep(300);
  const chosen = (await scene(page)).quality.preset;
  try {
    await waitFor(page, 'the storage toast', () => document.getElementById('toast').style.display === 'flex', 2000);
  } catch (e) {
    fail('no toast within 2 s of a save refused for its quota');
    return;
  }
  const text = await toast(page);
  const failedAfter = await inPage(page, () => Module.kbSync.failedAfterMs);
  console.log('storage toast: "' + text + '"; the save failed ' + failedAfter.toFixed(0) + ' ms after it began');
  if (failedAfter > 2000) fail('a save refused for its quota took ' + failedAfter + ' ms to fail');
  if (!/QuotaExceededError/.test(text)) fail('the toast does not name the cause: ' + text);
  const geometry = await inPage(page, () => {
    const bar = document.getElementById('toast').getBoundingClientRect();
    const close = document.getElementById('toast-close').getBoundingClientRect();
    const canvas = document.getElementById('canvas').getBoundingClientRect();
    return { barBottom: bar.bottom, canvasTop: canvas.top, close: [close.width, close.height] };
  });
  if (geometry.canvasTop < geometry.barBottom - 0.5)
    fail('the toast covers the game (toast to ' + geometry.barBottom + ' px, canvas from ' + geometry.canvasTop + ')');
  if (Math.min(...geometry.close) < 44) fail('the toast\'s close button is ' + geometry.close.join('x') + ' px');
  await shot(page, 'storage-toast');
  const uncovered = (await layout(page)).controls.filter(c => c.coveredBy);
  if (uncovered.length) fail('controls covered with the toast up: ' + uncovered.map(c => c.name).join(', '));
  // The game goes on, its taps land.
  await tapButton(page, 'SettingsClose');
  await sleep(400);
  await tapButton(page, 'Next_btn');
  await waitForScene(page, 1, 'the level choice with storage refused');
  // Dismissed, the same failure does not bring it back.
  await page.tap('#toast-close');
  const failuresBefore = await inPage(page, () => Module.kbSync.failures);
  await waitFor(page, 'a retry', n => Module.kbSync.failures > n, 10000, failuresBefore);
  if (await toast(page)) fail('a dismissed toast came back for the same failure');
  // Room again: the next retry lands, within its back-off.
  await cdp.send('Storage.overrideQuotaForOrigin', { origin: base });
  const tries = await inPage(page, () => Module.kbSync.failures);
  await waitFor(page, 'a save after the quota came back', () => !Module.kbSync.failed && Module.kbSync.saves > 0,
                40000);
  console.log('saved after ' + tries + ' or more failed tries');
  await chromium.restart();
  ({ page } = await openPage(chromium.browser, base, '', { viewport: phone }));
  const kept = (await scene(page)).quality.preset;
  console.log('graphics preset chosen while storage was full: ' + chosen + '; after a browser restart: ' + kept);
  if (kept !== chosen) fail('the setting saved after the quota came back was lost (' + kept + ', was ' + chosen + ')');
  await page.close();
}

// Suspended before the first tap, running after it; a hidden page suspends it and pauses the level, and back
// in sight the sound returns with the pause menu up.
async function audio(chromium, base) {
  const { page } = await openPage(chromium.browser, base, '', { viewport: phone });
  await waitForScene(page, 0, 'the home garage');
  await sleep(500);
  const before = await audioState(page);
  if (before !== 'suspended') fail('before any tap the sound is ' + before + ' (the browser allows none yet)');
  await tapButton(page, 'Next');  // the next car and back: harmless taps
  try {
    await waitFor(page, 'the sound', () => Module.SDL2.audioContext.state === 'running', 2000);
  } catch (e) {
    fail('the first tap did not start the sound (' + (await audioState(page)) + ')');
  }
  console.log('sound: ' + before + ' before the first tap, ' + (await audioState(page)) + ' after');
  await sleep(300);
  await tapButton(page, 'Prev');
  await sleep(300);
  await openLevel1(page);
  const other = await chromium.browser.newPage();
  await other.bringToFront();
  await waitFor(page, 'the page to be hidden', () => document.hidden, 5000);
  await waitFor(page, 'the sound to stop', () => Module.SDL2.audioContext.state === 'suspended', 2000)
    .catch(() => fail('a hidden page keeps its sound running'));
  await sleep(500);
  await page.bringToFront();
  await other.close();
  await waitFor(page, 'the page in sight', () => !document.hidden, 5000);
  await waitFor(page, 'the sound back', () => Module.SDL2.audioContext.state === 'running', 2000)
    .catch(() => fail('the sound did not come back with the page'));
  await sleep(500);
  if (!(await hasButton(page, 'Pause_resume'))) fail('back from hidden, the level is not paused');
  await shot(page, 'back-from-hidden');
  await page.close();
}

// Back in a level opens the pause menu and Forward changes nothing; Back in a menu goes one screen back; at the
// home garage Back asks, and Stay stays.
async function history(chromium, base) {
  const { page } = await openPage(chromium.browser, base, '', { viewport: phone });
  await waitForScene(page, 0, 'the home garage');
  await openLevel1(page);
  await page.goBack();
  await sleep(800);
  if (!(await hasButton(page, 'Pause_resume'))) fail('Back in a level did not open the pause menu');
  if ((await scene(page)).index !== 9) fail('Back in a level left it');
  await page.goForward().catch(() => {});
  await sleep(800);
  if ((await scene(page)).index !== 9) fail('Forward dropped the level in progress');
  await tapButton(page, 'Pause_home');
  await arrive(page, 0, 'the home garage from the pause menu', 'Next_btn');
  await tapButton(page, 'Next_btn');
  await waitForScene(page, 1, 'the level choice');
  await sleep(500);
  await page.goBack();
  await arrive(page, 0, 'the home garage after Back in the level choice', 'Next_btn')
    .catch(() => fail('Back in the level choice did not go back to the garage'));
  await page.goBack();
  await sleep(500);
  const asked = await inPage(page, () => document.getElementById('leave').open);
  if (!asked) fail('Back at the home garage did not ask before leaving');
  await shot(page, 'leave-asked');
  if (asked) {
    const size = await inPage(page, () => [...document.querySelectorAll('#leave button')].map(b => {
      const r = b.getBoundingClientRect();
      return Math.min(r.width, r.height);
    }));
    if (Math.min(...size) < 44) fail('the leave question\'s buttons are ' + size.join(', ') + ' px');
    await page.tap('#leave-stay');
    await sleep(300);
    if (!page.url().startsWith(base) || (await scene(page)).index !== 0) fail('Stay did not stay at the garage');
  }
  await page.close();
}

// Fullscreen on the tap of Settings -> Display -> Fullscreen (no second tap); a rotation in fullscreen resizes
// the drawing surface, and a tap then lands on the button it hits.
async function fullscreen(chromium, base) {
  const { page } = await openPage(chromium.browser, base, '', { viewport: phone });
  await waitForScene(page, 0, 'the home garage');
  await tapButton(page, 'SettingsButton');
  await sleep(400);
  await tapButton(page, 'Tab_Settings_display');
  await sleep(400);
  await tapButton(page, 'Fullscreen');
  try {
    await waitFor(page, 'fullscreen', () => !!document.fullscreenElement, 1500);
  } catch (e) {
    fail('the Fullscreen tap did not go fullscreen');
  }
  await page.setViewport({ ...phone, width: 844, height: 390, isLandscape: true });
  await sleep(1000);
  const sizes = await inPage(page, () => {
    const c = document.getElementById('canvas');
    return { css: [c.clientWidth, c.clientHeight], drawable: [c.width, c.height], dpr: devicePixelRatio };
  });
  const game = await layout(page);
  console.log('after a rotation in fullscreen: canvas ' + sizes.css.join('x') + ' CSS px, drawable ' +
              sizes.drawable.join('x') + ', the game lays out ' + game.width.toFixed(0) + 'x' + game.height.toFixed(0));
  const off = i => Math.abs(sizes.drawable[i] - sizes.css[i] * sizes.dpr) > 2;
  if (off(0) || off(1))
    fail('the drawing surface did not follow the rotation: ' + JSON.stringify(sizes));
  if (Math.abs(game.width - sizes.css[0]) > 2 || Math.abs(game.height - sizes.css[1]) > 2)
    fail('the game did not lay out for the rotated screen (' + game.width + 'x' + game.height + ')');
  await shot(page, 'fullscreen-landscape');
  await tapButton(page, 'SettingsClose');
  await sleep(500);
  await tapButton(page, 'Next_btn');
  await waitForScene(page, 1, 'the level choice after a tap in the rotated fullscreen', 30000)
    .catch(() => fail('a tap in the rotated fullscreen missed its button'));
  await page.close();
}

// A touch-only player sees no key list; the first key shows it.
async function keys(chromium, base) {
  const { page } = await openPage(chromium.browser, base, '', { viewport: phone });
  await waitForScene(page, 0, 'the home garage');
  await openLevel1(page);
  const keyTexts = async () => (await layout(page)).texts.filter(t => /^Keys:/.test(t.text)).length;
  if (await keyTexts()) fail('a touch-only player sees the keyboard hint');
  await page.keyboard.press('ArrowUp');
  await sleep(500);
  if (!(await keyTexts())) fail('the keyboard hint did not show after a key');
  await page.close();
}

// Installable, and offline after one visit: with the server gone and the network off, a reload draws the garage,
// level 1 plays and its progress saves.
async function offline(chromium) {
  const server = await serve(siteDir);  // a server of its own: it goes away in the middle
  const base = 'http://127.0.0.1:' + server.address().port;
  const { page } = await openPage(chromium.browser, base, '', { viewport: phone });
  await waitForScene(page, 0, 'the home garage');
  await waitFor(page, 'the service worker', async () => !!navigator.serviceWorker.controller &&
                (await caches.keys()).some(n => n.startsWith('kerbstone-')), 60000);
  const cdp = await page.target().createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length) fail('the page is not installable: ' + JSON.stringify(installabilityErrors));
  const cacheName = await inPage(page, async () => (await caches.keys()).join(', '));
  console.log('installable; cached as ' + cacheName);
  server.closeAllConnections();
  await new Promise(resolve => server.close(resolve));
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1,
                                                       uploadThroughput: -1 });
  await page.reload({ waitUntil: 'load' });
  await waitFor(page, 'the first drawn frame offline', () => typeof Module !== 'undefined' && Module.kbFirstFrame > 0,
                60000);
  await waitForScene(page, 0, 'the home garage offline');
  await sleep(800);
  await shot(page, 'offline-garage');
  const saves = await inPage(page, () => Module.kbSync.saves);
  await openLevel1(page);
  await waitFor(page, 'a save offline', n => Module.kbSync.saves > n && !Module.kbSync.failed, 10000, saves)
    .catch(() => fail('no progress saved offline'));
  await shot(page, 'offline-level-1');
  await page.close();
}

const checks = { storage, audio, history, fullscreen, keys, offline };

(async () => {
  const server = await serve(siteDir);
  const base = 'http://127.0.0.1:' + server.address().port;
  const names = only.length ? only : Object.keys(checks);
  for (const name of names) {
    if (!checks[name]) {
      fail('no check ' + name);
      continue;
    }
    const chromium = await launch();
    const t0 = Date.now();
    try {
      await checks[name](chromium, base);
    } catch (e) {
      fail(name + ': ' + e.message);
    } finally {
      await chromium.close();
    }
    console.log('phone check ' + name + ': ' + ((Date.now() - t0) / 1000).toFixed(1) + ' s');
  }
  server.close();
  if (problems.length) {
    console.error('phone checks: ' + problems.length + ' problem(s)');
    process.exit(1);
  }
  console.log('phone checks: passed');
  process.exit(0);
})();
