// The layout on phones and a tablet: every screen a player reaches by touch, in each viewport of the device
// matrix (portrait and landscape, with the notch's and the home bar's safe-area insets), checked from the game's
// layout dump: each control at least 44x44 CSS px, each text at least 12 px, no control covered by another,
// none outside the safe area. Driving is for a phone on its side: upright, a level shows the prompt to turn it
// over every control and waits paused. Screenshots of each screen in each viewport land in OUT_DIR/layout/, the findings
// in OUT_DIR/layout/report.json. Usage: node layout.js SITE_DIR OUT_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const { serve, launch } = require('./browser');
const {
  inPage, phone, problems, fail, sleep, waitFor, waitForScene, scene, hasButton, tapButton, closeAd, layout,
  screenshot, openPage, waitForLayout, arrive,
} = require('./game-page');

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node layout.js SITE_DIR OUT_DIR');
  process.exit(2);
}
const shotDir = path.join(outDir, 'layout');
fs.mkdirSync(shotDir, { recursive: true });

// CSS sizes in portrait, the pixel ratio, and the insets of a phone with a notch and a home bar (portrait: top and
// bottom; landscape: the notch's side, both sides kept free, and the bar).
const devices = [
  { name: '360x640', width: 360, height: 640, dpr: 3, notch: false },
  { name: '375x667', width: 375, height: 667, dpr: 2, notch: false },
  { name: '390x844', width: 390, height: 844, dpr: 3, notch: true },
  { name: '412x915', width: 412, height: 915, dpr: 3, notch: true },
  { name: '820x1180', width: 820, height: 1180, dpr: 2, notch: false },
];
const viewports = devices.flatMap(d => [
  { ...d, label: d.name + '-portrait', landscape: false,
    insets: d.notch ? { top: 47, bottom: 34, left: 0, right: 0 } : { top: 0, bottom: 0, left: 0, right: 0 } },
  { ...d, label: d.name + '-landscape', landscape: true, width: d.height, height: d.width,
    insets: d.notch ? { top: 0, bottom: 21, left: 47, right: 47 } : { top: 0, bottom: 0, left: 0, right: 0 } },
]);

const minControl = 44;
const minText = 12;

function findings(dump, vp) {
  const out = [];
  const safe = { left: vp.insets.left, top: vp.insets.top, right: dump.width - vp.insets.right,
                 bottom: dump.height - vp.insets.bottom };
  for (const c of dump.controls) {
    const size = c.width.toFixed(0) + 'x' + c.height.toFixed(0);
    if (Math.min(c.width, c.height) < minControl - 0.01) out.push({ kind: 'small control', name: c.name, size });
    if (c.coveredBy) out.push({ kind: 'covered control', name: c.name, by: c.coveredBy });
    if (c.x < safe.left - 0.5 || c.y < safe.top - 0.5 || c.x + c.width > safe.right + 0.5 ||
        c.y + c.height > safe.bottom + 0.5)
      out.push({ kind: 'control outside the safe area', name: c.name,
                 rect: [c.x, c.y, c.width, c.height].map(v => Math.round(v)) });
  }
  for (const t of dump.texts)
    if (t.size < minText - 0.01) out.push({ kind: 'small text', name: t.name, size: +t.size.toFixed(1) });
  return out;
}

// A level on an upright phone: the prompt to turn it covers every control (so none takes a tap), reads at the
// smallest text size or more, and the level stands still (paused, or held by its briefing or an ad).
const isPrompt = name => /^RotatePrompt/.test(name || '');
function uprightLevelFindings(dump, timeScale) {
  const out = [];
  const prompt = dump.texts.filter(t => isPrompt(t.name));
  if (!prompt.length) out.push({ kind: 'no rotate prompt on an upright phone' });
  for (const t of prompt)
    if (t.size < minText - 0.01) out.push({ kind: 'small text', name: t.name, size: +t.size.toFixed(1) });
  for (const c of dump.controls)
    if (!isPrompt(c.coveredBy) && c.name !== 'AdClose')
      out.push({ kind: 'control not covered by the rotate prompt', name: c.name, by: c.coveredBy });
  const held = dump.controls.some(c => c.name === 'AdClose' || c.name === 'Info_ok');  // the ad, the briefing
  if (timeScale !== 0 && !held) out.push({ kind: 'level running under the rotate prompt', timeScale });
  return out;
}

// Turns the emulated device to `vp` (size, pixel ratio, insets) and waits until the game has laid out for it:
// the page measures the insets on a resize (a rotation brings one of its own), then one more resize.
async function visit(page, cdp, vp) {
  await page.setViewport({ width: vp.width, height: vp.height, deviceScaleFactor: vp.dpr, isMobile: true,
                           hasTouch: true, isLandscape: vp.landscape });
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: vp.insets });
  await waitFor(page, 'the insets of ' + vp.label, i => {
    const css = getComputedStyle(document.getElementById('safe-area'));
    return parseFloat(css.paddingTop) === i.top && parseFloat(css.paddingLeft) === i.left &&
           parseFloat(css.paddingBottom) === i.bottom;
  }, 5000, vp.insets);
  await inPage(page, () => window.dispatchEvent(new Event('resize')));
  await waitForLayout(page, vp.width, vp.height);
}

const phoneUpright = viewports.find(v => v.label === '390x844-portrait');
const phoneOnItsSide = viewports.find(v => v.label === '390x844-landscape');

// Every viewport of the matrix on the screen now shown: turn the device, dump and picture the screen. A level's
// screen is checked on its side first, then upright (where the level asks to be turned and waits paused).
// An ad over a level (`overlay`) is checked as it is in either orientation, and the level's turn follows.
async function sweep(page, cdp, screenName, report, { level = false, overlay = false } = {}) {
  const order = level ? [...viewports.filter(v => v.landscape), ...viewports.filter(v => !v.landscape)] : viewports;
  for (const vp of order) {
    await visit(page, cdp, vp);
    const dump = await layout(page);
    const upright = level && !overlay && !vp.landscape;
    const found = upright ? uprightLevelFindings(dump, (await scene(page)).timeScale) : findings(dump, vp);
    report.push({ screen: screenName, viewport: vp.label, scene: dump.scene, controls: dump.controls.length,
                  texts: dump.texts.length, findings: found });
    await screenshot(page, shotDir, screenName + '-' + vp.label);
  }
  await visit(page, cdp, level ? phoneOnItsSide : phoneUpright);
  const here = report.filter(r => r.screen === screenName);
  const count = here.reduce((n, r) => n + r.findings.length, 0);
  console.log('layout ' + screenName + ': ' + count + ' finding(s) over ' + here.length + ' viewports');
}

async function walk(page, cdp, report) {
  const at = (name, options) => sweep(page, cdp, name, report, options);
  await waitForScene(page, 0, 'the home garage');
  await visit(page, cdp, phoneUpright);
  await sleep(1000);
  await at('garage');
  await tapButton(page, 'SettingsButton');
  await sleep(400);
  for (const tab of ['sound', 'controls', 'display', 'graphics']) {
    await tapButton(page, 'Tab_Settings_' + tab);
    await sleep(300);
    await at('settings-' + tab);
  }
  await tapButton(page, 'SettingsClose');
  await sleep(300);
  await tapButton(page, 'Bikes');
  await waitForScene(page, 2, 'the bike garage');
  await sleep(800);
  await at('bike-garage');
  await tapButton(page, 'Back');
  await arrive(page, 0, 'the home garage from the bike garage', 'Next_btn');
  await tapButton(page, 'Next_btn');
  await waitForScene(page, 1, 'the level choice', 60000);
  await sleep(800);
  await at('level-choice');
  await visit(page, cdp, phoneOnItsSide);  // driving is for a phone on its side
  await tapButton(page, 'Level1');
  await waitForScene(page, 9, 'level 1');
  const seen = new Set();
  for (let i = 0; i < 60 && !(await hasButton(page, 'Accelerate')); i++) {
    await sleep(400);
    const s = await scene(page);
    if (s.adClose && !seen.has('ad')) {
      seen.add('ad');
      await at('interstitial', { level: true, overlay: true });
    }
    if (s.adClose) await closeAd(page);
    else if (await hasButton(page, 'Info_ok')) {
      if (!seen.has('briefing')) {
        seen.add('briefing');
        await at('briefing', { level: true });
      }
      await tapButton(page, 'Info_ok');
    } else if (await hasButton(page, 'Pause_resume')) {
      await tapButton(page, 'Pause_resume');  // the level paused itself while the phone stood upright
    }
  }
  if (!(await hasButton(page, 'Accelerate'))) throw new Error('the driving controls did not show');
  await sleep(1000);
  await at('level-hud', { level: true });
  // Upright, the level paused itself: its menu is up already.
  if (!(await hasButton(page, 'Pause_resume'))) await tapButton(page, 'PauseButton');
  await sleep(500);
  await at('pause', { level: true });
  await tapButton(page, 'Pause_settings');
  await sleep(500);
  await at('pause-settings', { level: true });
}

(async () => {
  const server = await serve(siteDir);
  const base = 'http://127.0.0.1:' + server.address().port;
  const chromium = await launch();
  const report = [];
  try {
    const { page } = await openPage(chromium.browser, base, '', { viewport: phone });
    const cdp = await page.target().createCDPSession();
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 0, bottom: 0, left: 0, right: 0 } })
      .catch(e => { throw new Error('this Chromium cannot emulate safe-area insets: ' + e.message); });
    await walk(page, cdp, report);
  } catch (e) {
    fail(e.message);
  } finally {
    await chromium.close();
    server.close();
  }
  fs.writeFileSync(path.join(shotDir, 'report.json'), JSON.stringify(report, null, 1));
  const byKind = {};
  for (const r of report) for (const f of r.findings) byKind[f.kind] = (byKind[f.kind] || 0) + 1;
  for (const [kind, n] of Object.entries(byKind))
    fail(n + ' x ' + kind + ' (' + path.join(shotDir, 'report.json') + ')');
  console.log('layout: ' + report.length + ' screen and viewport pairs checked');
  if (problems.length) {
    console.error('layout check: ' + problems.length + ' problem(s)');
    process.exit(1);
  }
  console.log('layout check: passed');
  process.exit(0);
})();
