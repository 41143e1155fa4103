// Figures of the browser build in headless Chromium (docs/web.md): the CPU work of headless frames and the frame
// report of a windowed run (at QUALITY for that run, else at the stored quality: Auto on a fresh profile).
// Usage: node measure.js SITE_DIR [SCENE] [FRAMES] [both|headless|window] [QUALITY]
// Prints one line per run; compare with the desktop build's runs in the same minutes (figures.js does both,
// alternating).
'use strict';
const { serve, launch } = require('./browser');

// Runs the page at 1280x720 until `done`; with `watch`, also samples the game's frame count while scene
// `sceneIndex` is on (the frames the browser delivered, waits for the next animation frame included) and its
// graphics quality. Gives the page's start and main's return (ms), its log lines, ms a frame delivered, the quality.
async function run(browser, base, query, done, watch, sceneIndex) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 720 });
  const lines = [];
  page.on('console', m => lines.push(m.text()));
  await page.goto(base + '/' + query, { waitUntil: 'load' });
  const samples = [];
  let quality = null;
  if (watch) {
    const probe = () => page.evaluate(() => typeof Module !== 'undefined' && Module.calledRun &&
                                            JSON.parse(Module.ccall('kb_probe_scene', 'string', [], [])));
    for (let s; !(await page.evaluate(done));) {
      if ((s = await probe()) && s.index === Number(sceneIndex)) {
        samples.push([Date.now(), s.frames]);
        quality = s.quality;
      }
      await new Promise(r => setTimeout(r, 500));
    }
  }
  await page.waitForFunction(done, { timeout: 600000, polling: 50 });
  const t = await page.evaluate(() => ({ started: Module.kbStarted, returned: Module.kbMainReturned }));
  await page.close();
  let delivered = null;  // ms a frame, the first second left out (the scene's start)
  if (samples.length > 4) {
    const [a, b] = [samples[2], samples[samples.length - 1]];
    delivered = (b[0] - a[0]) / (b[1] - a[1]);
  }
  return { t, lines, delivered, quality };
}

// Headless frames: the time from the page's start to main's return for `frames` frames of scene `sceneIndex`.
async function headlessRun(browser, base, sceneIndex, frames) {
  const q = '?headless&autopilot&scene=' + sceneIndex + '&frames=' + frames;
  const { t } = await run(browser, base, q, () => typeof Module !== 'undefined' && Module.kbMainReturned > 0);
  return t.returned - t.started;
}

// A windowed run with the frame report (the game's own timing of each frame, as the desktop's --report).
function windowRun(browser, base, sceneIndex, frames, preset) {
  const q = '?report&autopilot&scene=' + sceneIndex + '&frames=' + frames + (preset ? '&quality=' + preset : '');
  return run(browser, base, q, () => typeof Module !== 'undefined' && Module.kbFinished === true, true, sceneIndex);
}

async function main() {
  const [siteDir, sceneIndex = '20', frames = '600', which = 'both', preset = ''] = process.argv.slice(2);
  const server = await serve(siteDir);
  const base = 'http://127.0.0.1:' + server.address().port;
  const chromium = await launch();
  const browser = chromium.browser;
  try {
    // Headless frames: the difference between N frames and none is the frames' CPU work.
    for (const n of which === 'window' ? [] : [0, Number(frames), 0, Number(frames)]) {
      const ms = await headlessRun(browser, base, sceneIndex, n);
      console.log('headless scene ' + sceneIndex + ' frames ' + n + ': ' + ms.toFixed(1) + ' ms');
    }
    if (which === 'headless') return;
    const { lines, delivered, quality } = await windowRun(browser, base, sceneIndex, frames, preset);
    for (const l of lines) if (/frame|ms|Frame/.test(l)) console.log('report: ' + l);
    if (delivered) console.log('delivered: ' + delivered.toFixed(1) + ' ms a frame');
    console.log('quality: ' + JSON.stringify(quality));
  } finally {
    await chromium.close();
    server.close();
  }
}

if (require.main === module) main();
module.exports = { headlessRun, windowRun };
