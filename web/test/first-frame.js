// The page's start on a phone: RUNS fresh browsers each open the page at 390x844, 3 pixels per point, and the
// time from the navigation to the first drawn frame (Module.kbFirstFrame) is printed for each, then the median
// and the spread. With OTHER_SITE_DIR, the runs alternate between the two builds (the same minutes for both).
// Run it under `taskset -c A,B` for the two-core figure (docs/web.md).
// Usage: node first-frame.js SITE_DIR [RUNS] [OTHER_SITE_DIR]
'use strict';
const { serve, launch } = require('./browser');
const { phone, openPage } = require('./game-page');

const [siteDir, runs = '8', otherDir] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node first-frame.js SITE_DIR [RUNS] [OTHER_SITE_DIR]');
  process.exit(2);
}

const median = v => {
  const s = [...v].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};

async function firstFrame(dir) {
  const server = await serve(dir);
  const chromium = await launch();
  try {
    const { firstFrame } = await openPage(chromium.browser, 'http://127.0.0.1:' + server.address().port, '',
                                          { viewport: phone });
    return firstFrame / 1000;
  } finally {
    await chromium.close();
    server.close();
  }
}

(async () => {
  const dirs = otherDir ? [siteDir, otherDir] : [siteDir];
  const times = dirs.map(() => []);
  for (let i = 0; i < Number(runs); i++) {
    for (let d = 0; d < dirs.length; d++) {
      times[d].push(await firstFrame(dirs[d]));
      console.log('run ' + (i + 1) + ', ' + dirs[d] + ': first drawn frame ' + times[d][i].toFixed(2) + ' s');
    }
  }
  for (let d = 0; d < dirs.length; d++) {
    const t = times[d];
    console.log(dirs[d] + ': first drawn frame at 390x844 DSF 3: median ' + median(t).toFixed(2) + ' s (' +
                Math.min(...t).toFixed(2) + ' .. ' + Math.max(...t).toFixed(2) + ' s, ' + t.length + ' runs)');
  }
  process.exit(0);
})();
