// Figures of the browser build in headless Chromium (docs/web.md): the CPU work of headless frames and the frame
// report of a windowed run. Usage: node measure.js SITE_DIR [SCENE] [FRAMES] [both|headless|window]
// Prints one line per run; compare with the desktop build's runs in the same minutes.
'use strict';
const { serve, launch } = require('./browser');

const [siteDir, sceneIndex = '20', frames = '600', which = 'both'] = process.argv.slice(2);
async function run(browser, base, query, done) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  const lines = [];
  page.on('console', m => lines.push(m.text()));
  await page.goto(base + '/' + query, { waitUntil: 'load' });
  await page.waitForFunction(done, { timeout: 600000, polling: 50 });
  const t = await page.evaluate(() => ({ started: Module.kbStarted, returned: Module.kbMainReturned }));
  await page.close();
  return { t, lines };
}

(async () => {
  const server = await serve(siteDir);
  const base = 'http://127.0.0.1:' + server.address().port;
  const chromium = await launch();
  const browser = chromium.browser;
  try {
    // Headless frames: the difference between N frames and none is the frames' CPU work.
    for (const n of which === 'window' ? [] : [0, Number(frames), 0, Number(frames)]) {
      const q = '?headless&autopilot&scene=' + sceneIndex + '&frames=' + n;
      const { t } = await run(browser, base, q, () => typeof Module !== 'undefined' && Module.kbMainReturned > 0);
      console.log('headless scene ' + sceneIndex + ' frames ' + n + ': ' + (t.returned - t.started).toFixed(1) + ' ms');
    }
    // A windowed run with the frame report (the game's own timing of each frame, as the desktop's --report).
    if (which === 'headless') return;
    const q = '?report&autopilot&scene=' + sceneIndex + '&frames=' + frames;
    const { lines } = await run(browser, base, q, () => typeof Module !== 'undefined' && Module.kbFinished === true);
    for (const l of lines) if (/frame|ms|Frame/.test(l)) console.log('report: ' + l);
  } finally {
    await chromium.close();
    server.close();
  }
})();
