// The page's start on a phone: RUNS fresh browsers each open the page at 390x844, 3 pixels per point, and the
// time from the navigation to the first drawn frame (Module.kbFirstFrame) is printed for each, then the median
// and the spread. Run it under `taskset -c 0,1` for the two-core figure (docs/web.md).
// Usage: node first-frame.js SITE_DIR [RUNS]
'use strict';
const { serve, launch } = require('./browser');
const { phone, openPage } = require('./game-page');

const [siteDir, runs = '8'] = process.argv.slice(2);
if (!siteDir) {
  console.error('usage: node first-frame.js SITE_DIR [RUNS]');
  process.exit(2);
}

(async () => {
  const server = await serve(siteDir);
  const base = 'http://127.0.0.1:' + server.address().port;
  const times = [];
  for (let i = 0; i < Number(runs); i++) {
    const chromium = await launch();
    try {
      const { firstFrame } = await openPage(chromium.browser, base, '', { viewport: phone });
      times.push(firstFrame / 1000);
      console.log('run ' + (i + 1) + ': first drawn frame ' + (firstFrame / 1000).toFixed(2) + ' s');
    } finally {
      await chromium.close();
    }
  }
  server.close();
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted.length % 2 ? sorted[(sorted.length - 1) / 2]
                                   : (sorted[sorted.length / 2 - 1] + sorted[sorted.length / 2]) / 2;
  console.log('first drawn frame at 390x844 DSF 3: median ' + median.toFixed(2) + ' s (' + sorted[0].toFixed(2) +
              ' .. ' + sorted[sorted.length - 1].toFixed(2) + ' s, ' + sorted.length + ' runs)');
  process.exit(0);
})();
