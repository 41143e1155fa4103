// Validates glTF files with the Khronos validator: one line per file, "FILE: E errors, W warnings, I infos"
// followed by each error and warning. Exit code 0 when no file has an error or a warning, 1 otherwise, 2 when
// the validator is not installed (tools/gltf/install puts it under build/node).
// Usage: node tools/gltf/validate.cjs FILE...
'use strict';
const fs = require('fs');
const path = require('path');

const moduleDir = process.env.KB_GLTF_VALIDATOR ||
    path.join(__dirname, '..', '..', 'build', 'node', 'node_modules', 'gltf-validator');
let validator;
try {
  validator = require(moduleDir);
} catch (e) {
  console.error(`gltf validator not installed at ${moduleDir} (run tools/gltf/install): ${e.message}`);
  process.exit(2);
}

async function validate(file) {
  const data = new Uint8Array(fs.readFileSync(file));
  const folder = path.dirname(file);
  const report = await validator.validateBytes(data, {
    uri: path.basename(file),
    maxIssues: 0,
    externalResourceFunction: (uri) => new Promise((resolve, reject) => {
      // Only files beside the one validated: an export writes nowhere else.
      const name = decodeURIComponent(uri);
      if (name.includes('/') || name.includes('\\')) return reject(`${uri} is not beside ${file}`);
      fs.readFile(path.join(folder, name), (err, bytes) => err ? reject(err.toString()) : resolve(new Uint8Array(bytes)));
    }),
  });
  const i = report.issues;
  console.log(`${file}: ${i.numErrors} errors, ${i.numWarnings} warnings, ${i.numInfos} infos`);
  for (const m of i.messages)
    if (m.severity <= 1) console.log(`  ${m.severity === 0 ? 'error' : 'warning'} ${m.code} at ${m.pointer || ''}: ${m.message}`);
  return i.numErrors + i.numWarnings;
}

(async () => {
  const files = process.argv.slice(2);
  if (files.length === 0) {
    console.error('usage: node tools/gltf/validate.cjs FILE...');
    process.exit(2);
  }
  let bad = 0;
  for (const f of files) {
    try {
      if (await validate(f) > 0) ++bad;
    } catch (e) {
      console.log(`${f}: cannot validate: ${e}`);
      ++bad;
    }
  }
  process.exit(bad ? 1 : 0);
})();
