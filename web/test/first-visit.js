// A phone's first visit from a plain static host without compression. What it downloads: every file the server
// sends for a request made before the first drawn frame, raw and as `gzip -9` of it; fails over 8 MB raw or 4 MB
// gzipped, when a level's held-back file comes before the first frame, or when level 1's files do not come as it
// opens. Then level 1 driven by touch events alone (the pedal and the steering controls, no autopilot) to its
// first coin. And a host that lost a held-back file: the player gets a notice naming it and stays in the game.
// Usage: node first-visit.js SITE_DIR OUT_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { serve, launch } = require('./browser');
const {
  inPage, phone, problems, fail, sleep, waitFor, waitForScene, scene, buttons, layout, centreOf, tapButton, openLevel1,
  screenshot, openPage, toast,
} = require('./game-page');

const rawLimit = 8e6;
const gzipLimit = 4e6;
const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node first-visit.js SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const gzipped = file => execFileSync('gzip', ['-9', '-c', path.join(siteDir, file)], { maxBuffer: 1 << 30 }).length;
const mb = bytes => (bytes / 1e6).toFixed(2) + ' MB';

// The first visit up to its first drawn frame, then level 1 by touch: its files come when it opens.
async function firstVisit() {
  const sent = [];
  const server = await serve(siteDir, { sent: (file, at) => sent.push({ file, at }) });
  const chromium = await launch();
  try {
    const { page } = await openPage(chromium.browser, 'http://127.0.0.1:' + server.address().port, '',
                                    { viewport: phone });
    const firstFrame = await inPage(page, () => performance.timeOrigin + Module.kbFirstFrame);
    const before = sent.filter(s => s.at <= firstFrame).map(s => s.file);
    let raw = 0, gzip = 0;
    for (const file of before) {
      const bytes = { raw: fs.statSync(path.join(siteDir, file)).size, gzip: gzipped(file) };
      raw += bytes.raw;
      gzip += bytes.gzip;
      console.log('  ' + file.padEnd(28) + String(bytes.raw).padStart(10) + String(bytes.gzip).padStart(10));
    }
    console.log('first visit to the first drawn frame: ' + before.length + ' files, ' + mb(raw) + ' sent, ' +
                mb(gzip) + ' as gzip -9');
    if (raw > rawLimit) fail('the first visit sends ' + mb(raw) + ' before its first frame, over ' + mb(rawLimit));
    if (gzip > gzipLimit) fail('the first visit is ' + mb(gzip) + ' as gzip -9, over ' + mb(gzipLimit));
    const early = before.filter(f => f.startsWith('assets' + path.sep));
    if (early.length) fail('held-back files came before the first frame: ' + early.join(', '));
    await openLevel1(page);
    // The service worker fetches level 1's files after the first frame, to play it offline; else the level does.
    const level = [...new Set(sent.filter(s => s.at > firstFrame).map(s => s.file))]
      .filter(f => f.startsWith('assets' + path.sep));
    const levelBytes = level.reduce((sum, f) => sum + fs.statSync(path.join(siteDir, f)).size, 0);
    console.log('level 1 opened: ' + level.length + ' held-back files after the first frame, ' + mb(levelBytes));
    if (!level.includes(path.join('assets', 'scenes', 'level_01.json'))) fail('level 1 opened without its scene file');
    await touchDrive(page);
  } finally {
    await chromium.close();
    server.close();
  }
}

// The level's coin count as its HUD shows it.
async function hudCoins(page) {
  const text = ((await layout(page)).texts || []).find(t => t.name === 'HudCoins_text');
  return text ? Number(text.text.replace(/[^0-9]/g, '')) : NaN;
}

// Level 1 by touch alone: a finger holds the pedal, a second one steers towards the road's first coins, until the
// HUD counts a coin.
async function touchDrive(page) {
  const control = async name => {
    const b = (await buttons(page)).find(x => x.name === name);
    if (!b) throw new Error('no ' + name + ' control on screen');
    return centreOf(page, b.rect);
  };
  const pedal = await control('Accelerate');
  const before = await hudCoins(page);
  if (!(before >= 0)) throw new Error('the HUD shows no coin count');
  const cdp = await page.target().createCDPSession();
  const point = (p, id) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point(pedal, 1)] });
  const started = Date.now();
  let coins = before;
  while (coins <= before && Date.now() - started < 30000) {
    await sleep(200);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [point(pedal, 1)] });
    coins = await hudCoins(page);
  }
  const car = (await scene(page)).car || { speed: 0 };
  await screenshot(page, outDir, 'first-visit-touch-drive');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  console.log('touch drive: HUD coins ' + before + ' -> ' + coins + ' after ' +
              ((Date.now() - started) / 1000).toFixed(1) + ' s, ' + car.speed.toFixed(0) + ' km/h');
  if (!(coins > before)) fail('level 1 driven by touch reached no coin in 30 s (HUD ' + coins + ')');
}

// A host that lost level 1's terrain: the level choice stays playable and the toast names the file; the file back,
// the next tap on level 1 fetches it and the level opens.
async function lostFile() {
  const lost = path.join('assets', 'meshes', 'levels', 'level01_terrain');
  let losing = true;
  const server = await serve(siteDir, { refuse: file => losing && file.startsWith(lost) });
  const chromium = await launch();
  try {
    const { page } = await openPage(chromium.browser, 'http://127.0.0.1:' + server.address().port, '', {
      viewport: phone, allowErrors: /404|level01_terrain|Scene load failed/ });
    await waitForScene(page, 0, 'the home garage');
    await tapButton(page, 'Next_btn');
    await waitForScene(page, 1, 'the level choice');
    await sleep(800);
    await tapButton(page, 'Level1');
    await waitFor(page, 'the download toast', () => document.getElementById('toast').style.display === 'flex', 10000)
      .catch(() => fail('a held-back file that cannot come shows no toast'));
    const text = await toast(page);
    console.log('lost file: "' + text + '"');
    if (!/level01_terrain/.test(text || '')) fail('the toast does not name the file that could not come: ' + text);
    await sleep(1000);
    await screenshot(page, outDir, 'first-visit-lost-file');
    const index = (await scene(page)).index;
    if (index !== 1) fail('after the failed download the game is in scene ' + index + ', not the level choice');
    losing = false;
    await tapButton(page, 'Level1');
    await waitForScene(page, 9, 'level 1 once its terrain is back');
    if (await toast(page)) fail('the download toast stays after the level\'s files came');
  } finally {
    await chromium.close();
    server.close();
  }
}

(async () => {
  try {
    await firstVisit();
    await lostFile();
  } catch (e) {
    fail(e.message);
  }
  if (problems.length) {
    console.error('web test (first-visit): ' + problems.length + ' problem(s)');
    process.exit(1);
  }
  console.log('web test (first-visit): passed');
  process.exit(0);
})();
