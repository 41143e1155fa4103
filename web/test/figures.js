// The browser build's figures against the desktop build's (docs/web.md), measured in the same minutes: each round
// runs the page in a fresh Chromium, then the desktop program, so both see the same load; the medians of the
// rounds, their spreads and the ratios are printed. Both run on the cores the caller gives them
// (`taskset -c 2,3 node figures.js ...`); the desktop draws with Mesa's llvmpipe on two threads under xvfb-run.
// Usage: node figures.js SITE_DIR KERBSTONE frames [QUALITY] [ROUNDS]   level 12's frame at 1280x720 (the page's
//                                                   WebGL back end from KB_WEBGL; QUALITY auto, low, medium, high)
//        node figures.js SITE_DIR KERBSTONE cpu [ROUNDS]                level 12's CPU work per headless frame
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { serve, launch } = require('./browser');
const { headlessRun, windowRun } = require('./measure');

const level12 = 20;
const [siteDir, kerbstone, what, ...rest] = process.argv.slice(2);
if (!siteDir || !kerbstone || !['frames', 'cpu'].includes(what)) {
  console.error('usage: node figures.js SITE_DIR KERBSTONE frames [QUALITY] [ROUNDS] | cpu [ROUNDS]');
  process.exit(2);
}

const median = v => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const spread = v => Math.min(...v).toFixed(2) + ' .. ' + Math.max(...v).toFixed(2);
const frameMedian = text => {
  const m = /^\s*frame\s+median\s+([\d.]+) ms/m.exec(text);
  if (!m) throw new Error('no frame median in the report:\n' + text);
  return Number(m[1]);
};

// The desktop program with a fresh data folder (so at Auto unless a quality is given); gives its output and the
// wall time in ms.
function desktop(args, windowed) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'kerbstone-figures-'));
  const command = windowed ? 'xvfb-run' : kerbstone;
  const all = windowed ? ['-a', '-s', '-screen 0 1280x720x24', kerbstone, ...args] : args;
  const started = process.hrtime.bigint();
  try {
    const out = execFileSync(command, [...all, '--data-dir', data], {
      env: { ...process.env, LP_NUM_THREADS: '2' }, maxBuffer: 1 << 26 }).toString();
    return { out, ms: Number(process.hrtime.bigint() - started) / 1e6 };
  } finally {
    fs.rmSync(data, { recursive: true, force: true });
  }
}

async function inFreshBrowser(fn) {
  const server = await serve(siteDir);
  const chromium = await launch();
  try {
    return await fn(chromium.browser, 'http://127.0.0.1:' + server.address().port);
  } finally {
    await chromium.close();
    server.close();
  }
}

// Level 12 by the autopilot, 600 frames: the frame medians of the two reports (the frame's own work, the wait
// for its GPU work included, the wait for the next animation frame not).
async function frames(preset, rounds) {
  const page = [], native = [];
  for (let i = 0; i < rounds; i++) {
    const pagePreset = preset === 'auto' ? '' : preset;
    const run = await inFreshBrowser((browser, base) => windowRun(browser, base, level12, 600, pagePreset));
    page.push(frameMedian(run.lines.join('\n')));
    const args = ['--scene', String(level12), '--frames', '600', '--report', '--autopilot'];
    native.push(frameMedian(desktop(preset === 'auto' ? args : [...args, '--quality', preset], true).out));
    console.log('round ' + (i + 1) + ': page ' + page[i].toFixed(2) + ' ms (' + JSON.stringify(run.quality) +
                '), desktop ' + native[i].toFixed(2) + ' ms: ' + (page[i] / native[i]).toFixed(2) + 'x');
  }
  const ratios = page.map((p, i) => p / native[i]);
  console.log('level 12 at ' + preset + ', ' + (process.env.KB_WEBGL || 'swiftshader') + ': page median ' +
              median(page).toFixed(2) + ' ms (' + spread(page) + '), desktop ' + median(native).toFixed(2) + ' ms (' +
              spread(native) + '): ' + (median(page) / median(native)).toFixed(2) + 'x (rounds ' + spread(ratios) +
              ')');
}

// Level 12's headless frames: the difference between N frames and none, so that start-up and the scene's load
// come off; the page from its start to main's return, the desktop its process.
async function cpu(rounds) {
  const n = 3000;  // within the level (by 6000 the autopilot has finished it and the level choice shows)
  const page = [], native = [];
  for (let i = 0; i < rounds; i++) {
    const [none, all] = await inFreshBrowser(async (browser, base) =>
      [await headlessRun(browser, base, level12, 0), await headlessRun(browser, base, level12, n)]);
    page.push((all - none) / n);
    const args = f => ['--headless', '--autopilot', '--scene', String(level12), '--frames', String(f)];
    native.push((desktop(args(n), false).ms - desktop(args(0), false).ms) / n);
    console.log('round ' + (i + 1) + ': page ' + page[i].toFixed(3) + ' ms a frame, desktop ' + native[i].toFixed(3) +
                ' ms: ' + (page[i] / native[i]).toFixed(2) + 'x');
  }
  const ratios = page.map((p, i) => p / native[i]);
  console.log('level 12 CPU a headless frame: page median ' + median(page).toFixed(3) + ' ms (' + spread(page) +
              '), desktop ' + median(native).toFixed(3) + ' ms (' + spread(native) + '): ' +
              (median(page) / median(native)).toFixed(2) + 'x (rounds ' + spread(ratios) + ')');
}

(async () => {
  if (what === 'frames') await frames(rest[0] || 'auto', Number(rest[1] || 3));
  else await cpu(Number(rest[0] || 5));
  process.exit(0);
})().catch(e => {
  console.error(e.message);
  process.exit(1);
});
