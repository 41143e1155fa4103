// What the browser tests share: a plain static server (no special headers, as any static host) and headless
// Chromium from PATH with a fresh profile and software WebGL 2 (SwiftShader).
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.json': 'application/json',
                '.webmanifest': 'application/manifest+json',
                '.png': 'image/png' };

// Serves DIR on a free port of 127.0.0.1; resolves to the server (its address().port). `options.sent(file, at)` is
// told of each file sent whole (its path inside DIR, and Date.now() when its request came); `options.refuse(file)`
// true answers 404 for that file, as a host that lost it.
function serve(dir, options = {}) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://localhost');
    // A navigation the test driver starts counts as the player's gesture in Chromium (sound would be allowed from
    // the start): /_open?to=PATH reaches PATH through a refresh of the page's own, which carries none.
    if (url.pathname === '/_open') {
      const to = url.searchParams.get('to') || '/';
      res.writeHead(200, { 'Content-Type': 'text/html' });
      // No icon of its own: Chromium would ask for /favicon.ico, and its 404 reads as the page's console error.
      res.end('<!doctype html><link rel="icon" href="data:,"><meta http-equiv="refresh" content="0;url=' +
              encodeURI(to.startsWith('/') ? to : '/') + '">');
      return;
    }
    const file = path.resolve(root, '.' + decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname));
    const at = Date.now();
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile() ||
        (options.refuse && options.refuse(path.relative(root, file)))) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    if (options.sent) res.on('finish', () => options.sent(path.relative(root, file), at));
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(resolve => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', 'command -v ' + name]).toString().trim();
    } catch (e) { /* next */ }
  }
  throw new Error('chromium is not on PATH (tools/web installs it)');
}

// WebGL 2's back end: KB_WEBGL=swiftshader (the default: Chromium's own software renderer, needs nothing else)
// or KB_WEBGL=mesa (the system's Mesa through EGL, llvmpipe on these machines: the rasteriser the desktop build
// draws with, for comparing the two builds).
function webglBackEnd() {
  const which = process.env.KB_WEBGL || 'swiftshader';
  if (which === 'swiftshader') return ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (which === 'mesa') return ['--use-angle=gl-egl'];
  throw new Error('KB_WEBGL is ' + which + ': swiftshader or mesa');
}

// Resolves to { browser, profile, restart(), close() }: Chromium on a fresh profile under the strict autoplay
// policy of a phone (sound only after a gesture). restart() closes the browser as a player does and starts it
// again on the same profile (what the page stored must still be there); close() also removes the profile.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kerbstone-chromium-'));
  const args = ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run',
                '--ignore-gpu-blocklist', '--autoplay-policy=document-user-activation-required', ...webglBackEnd()];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root cannot use the sandbox
  const start = () => puppeteer.launch({ executablePath: chromiumPath(), headless: true, userDataDir: profile, args });
  const chromium = {
    browser: await start(),
    profile,
    async restart() {
      await chromium.browser.close();
      chromium.browser = await start();
    },
    async close() {
      await chromium.browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
  return chromium;
}

module.exports = { serve, launch };
