// Reads glTF files with glTF-Transform (a reader independent of the writer) and prints, per file, one JSON line
// of what it holds: nodes, drawing nodes, meshes, triangles (of TRIANGLES primitives, per drawing node),
// lines, materials, textures, lights, cameras, and the count of each "kind" in the nodes' kerbstone extras.
// The same counts from the file's own JSON follow under "raw", so a test can hold the two readers together, and
// "repeatedAccessors" counts accessors whose data equals an earlier one's (a writer that shares data has none).
// Usage: node tools/gltf/inspect.mjs FILE...   (glTF-Transform is installed by tools/gltf/install)
import fs from 'fs';
import path from 'path';
import { fileURLToPath, pathToFileURL } from 'url';

const here = path.dirname(fileURLToPath(import.meta.url));
const modules = process.env.KB_GLTF_MODULES || path.join(here, '..', '..', 'build', 'node', 'node_modules');
const load = (name) => import(pathToFileURL(path.join(modules, name, 'dist', 'index.js')).href);
let core, extensions;
try {
  core = await load('@gltf-transform/core');
  extensions = await load('@gltf-transform/extensions');
} catch (e) {
  console.error(`glTF-Transform not installed under ${modules} (run tools/gltf/install): ${e.message}`);
  process.exit(2);
}

function kinds(list) {
  const out = {};
  for (const extras of list) {
    const kind = extras && extras.kerbstone && extras.kerbstone.kind;
    if (kind) out[kind] = (out[kind] || 0) + 1;
  }
  return Object.fromEntries(Object.entries(out).sort());
}

function primitiveTriangles(mode, indexCount, vertexCount) {
  return mode === 4 ? (indexCount ?? vertexCount) / 3 : 0;
}

async function viaTransform(file) {
  const io = new core.NodeIO().registerExtensions(extensions.ALL_EXTENSIONS);
  const doc = await io.read(file);
  const root = doc.getRoot();
  let drawing = 0, triangles = 0, lines = 0;
  for (const node of root.listNodes()) {
    const mesh = node.getMesh();
    if (!mesh) continue;
    let t = 0;
    for (const p of mesh.listPrimitives()) {
      t += primitiveTriangles(p.getMode(), p.getIndices()?.getCount(), p.getAttribute('POSITION').getCount());
      if (p.getMode() === 3) ++lines;
    }
    if (t > 0) ++drawing;
    triangles += t;
  }
  const seen = new Set();
  let repeatedAccessors = 0;
  for (const a of root.listAccessors()) {
    const array = a.getArray();
    const bytes = Buffer.from(array.buffer, array.byteOffset, array.byteLength).toString('base64');
    const key = `${a.getComponentType()} ${a.getType()} ${a.getNormalized()} ${bytes}`;
    if (seen.has(key)) ++repeatedAccessors;
    seen.add(key);
  }
  const lights = root.listExtensionsUsed().find((e) => e.extensionName === 'KHR_lights_punctual');
  return {
    nodes: root.listNodes().length, drawing, meshes: root.listMeshes().length, triangles, lines,
    materials: root.listMaterials().length, textures: root.listTextures().length,
    lights: lights ? lights.listProperties().length : 0, cameras: root.listCameras().length,
    kinds: kinds(root.listNodes().map((n) => n.getExtras())),
    repeatedAccessors,
    sceneExtras: Object.keys((root.listScenes()[0]?.getExtras() || {}).kerbstone || {}).sort(),
  };
}

function rawJson(file) {
  const bytes = fs.readFileSync(file);
  if (bytes.subarray(0, 4).toString() !== 'glTF') return JSON.parse(bytes.toString());
  const length = bytes.readUInt32LE(12);
  return JSON.parse(bytes.subarray(20, 20 + length).toString());
}

function viaJson(file) {
  const j = rawJson(file);
  const nodes = j.nodes || [];
  return { nodes: nodes.length, meshes: (j.meshes || []).length, kinds: kinds(nodes.map((n) => n.extras)) };
}

let failed = false;
for (const file of process.argv.slice(2)) {
  try {
    console.log(JSON.stringify({ file, ...(await viaTransform(file)), raw: viaJson(file) }));
  } catch (e) {
    console.log(JSON.stringify({ file, error: String(e) }));
    failed = true;
  }
}
process.exit(failed ? 1 : 0);
