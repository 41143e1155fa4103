// Draws a glTF file with three.js in headless Chromium and saves a PNG: how a web viewer sees an export.
// Prints what three.js read (nodes, meshes, triangles, materials, textures) as one JSON line.
// Not part of the tests. Needs Debian's chromium and, once:
//   npm install --prefix build/node-viewer three puppeteer-core
// Usage: node tools/gltf/view.mjs FILE.glb OUT.png [--size 1280x720] [--focus NODE --distance METRES]
// Without --focus the camera frames the whole file; with it, it looks at the named node from that far.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const modules = process.env.KB_VIEWER_MODULES || path.join(here, '..', '..', 'build', 'node-viewer', 'node_modules');
const require = createRequire(path.join(modules, 'noop.js'));
const puppeteer = require('puppeteer-core');
const [file, out, ...flags] = process.argv.slice(2);
const flag = (name, fallback) => (flags.indexOf(name) >= 0 ? flags[flags.indexOf(name) + 1] : fallback);
const [width, height] = flag('--size', '1280x720').split('x');
const focus = JSON.stringify(flag('--focus', '')), distance = Number(flag('--distance', '0'));
if (!file || !out) {
  console.error('usage: node tools/gltf/view.mjs FILE.glb OUT.png [--size WxH] [--focus NODE --distance M]');
  process.exit(2);
}

const page = `<!doctype html><html><body style="margin:0">
<script type="importmap">{"imports": {"three": "/three/build/three.module.js", "three/addons/": "/three/examples/jsm/"}}</script>
<script type="module">
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
renderer.setSize(${width}, ${height});
document.body.appendChild(renderer.domElement);
const scene = new THREE.Scene();
scene.background = new THREE.Color(0x9cc7e8);
scene.add(new THREE.HemisphereLight(0xffffff, 0x5a5040, 1.6));
const sun = new THREE.DirectionalLight(0xffffff, 2.2);
sun.position.set(0.4, 1, 0.3);
scene.add(sun);
new GLTFLoader().load('/model', (gltf) => {
  scene.add(gltf.scene);
  const box = new THREE.Box3().setFromObject(gltf.scene);
  const size = box.getSize(new THREE.Vector3());
  const target = ${focus} ? gltf.scene.getObjectByName(${focus}) : gltf.scene;
  if (!target) throw new Error('no node named ' + ${focus});
  const centre = new THREE.Box3().setFromObject(target).getCenter(new THREE.Vector3());
  const radius = size.length() / 2, away = ${distance} || radius * 1.45;
  const camera = new THREE.PerspectiveCamera(45, ${width} / ${height}, away / 200, radius * 10);
  camera.position.copy(centre).add(new THREE.Vector3(0.55, 0.6, 0.9).normalize().multiplyScalar(away));
  camera.lookAt(centre);
  renderer.render(scene, camera);
  let nodes = 0, meshes = 0, triangles = 0;
  const materials = new Set(), textures = new Set();
  gltf.scene.traverse((o) => {
    if (!o.isMesh) return;
    ++meshes;
    triangles += (o.geometry.index ? o.geometry.index.count : o.geometry.attributes.position.count) / 3;
    materials.add(o.material);
    if (o.material.map) textures.add(o.material.map.source);
  });
  nodes = gltf.parser.json.nodes.length;
  window.result = { nodes, meshes, triangles, materials: materials.size, textures: textures.size,
                    size: size.toArray().map((v) => Math.round(v)) };
}, undefined, (e) => { window.result = { error: String(e) }; });
</script></body></html>`;

const types = { '.js': 'text/javascript', '.html': 'text/html' };
const server = http.createServer((req, res) => {
  const url = decodeURIComponent(req.url);
  if (url === '/') return res.end(page);
  if (url === '/model') return res.end(fs.readFileSync(file));
  if (url.startsWith('/three/') && !url.includes('..')) {
    const f = path.join(modules, 'three', url.slice('/three/'.length));
    if (fs.existsSync(f)) {
      res.setHeader('Content-Type', types[path.extname(f)] || 'application/octet-stream');
      return res.end(fs.readFileSync(f));
    }
  }
  res.statusCode = 404;
  res.end();
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
try {
  const tab = await browser.newPage();
  await tab.setViewport({ width: Number(width), height: Number(height) });
  await tab.goto(`http://127.0.0.1:${server.address().port}/`);
  await tab.waitForFunction('window.result', { timeout: 120000 });
  const result = await tab.evaluate('window.result');
  if (result.error) throw new Error(result.error);
  await tab.screenshot({ path: out });
  console.log(JSON.stringify(result));
} finally {
  await browser.close();
  server.close();
}
