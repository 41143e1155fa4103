// The asset files the page holds back from its first download: a level's scene and meshes come when the level is
// first opened. deferred.json (written by web/site.py) lists them per scene; each file is written whole into the
// game's asset folder once it has arrived, and the service worker keeps it for the next visit and offline.
// The game asks sceneFiles(path) once a frame while its load waits (src/engine/web/PageFiles.cpp).
'use strict';
window.kbAssets = (() => {
  const root = '/assets/';
  let manifest = { build: [], scenes: {} };
  const loads = new Map();  // scene -> { received, total, error, done }

  const relative = scene => (scene.startsWith(root) ? scene.substring(root.length) : scene);
  const atHand = path => FS.analyzePath(root + path).exists;

  async function fetchFile(path, load) {
    let response;
    try {
      response = await fetch('assets/' + path);
    } catch (e) {
      throw new Error(path + ': download failed (offline, or the server is gone: ' + e.message + ')');
    }
    if (!response.ok) throw new Error(path + ': download failed (HTTP ' + response.status + ')');
    const data = new Uint8Array(await response.arrayBuffer());
    FS.mkdirTree(root + path.substring(0, path.lastIndexOf('/')));
    FS.writeFile(root + path, data);
    load.received += data.byteLength;
  }

  function start(files) {
    const missing = files.filter(([path]) => !atHand(path));
    const load = { received: 0, total: missing.reduce((sum, [, bytes]) => sum + bytes, 0), error: null, done: false };
    load.finished = Promise.all(missing.map(([path]) => fetchFile(path, load))).then(() => { load.done = true; },
                                                                                      e => { load.error = e.message; });
    return load;
  }

  // The game's question for a scene file: { received: 0..1 } while its files come (1 when they are at hand),
  // { error } when one could not come. A failed download is tried again by the next question.
  function sceneFiles(scene) {
    const files = manifest.scenes[relative(scene)];
    if (!files) return { received: 1 };
    let load = loads.get(scene);
    if (!load || (load.done && !files.every(([path]) => atHand(path)))) loads.set(scene, load = start(files));
    if (load.error) {
      loads.delete(scene);
      kbToast.show('download', 'The level could not be downloaded: ' + load.error);
      return { error: load.error };
    }
    if (load.done) {
      kbToast.clear('download');
      return { received: 1 };
    }
    return { received: load.total ? Math.min(load.received / load.total, 0.999) : 0 };
  }

  // The list is asked for at once, beside the game's own files (the game starts after those have come).
  const listed = fetch('deferred.json').then(r => (r.ok ? r.json() : Promise.reject(new Error('HTTP ' + r.status))));
  listed.catch(() => {});  // answered in prepare

  // Before the game starts: the list, then the files of the scene the address starts in (?scene=12), whose load
  // does not wait a frame at a time.
  function prepare(startScene) {
    addRunDependency('kb-deferred');
    listed.then(list => {
      manifest = list;
      const scene = manifest.build[startScene === null ? 0 : Number(startScene)];
      return scene && manifest.scenes[scene] ? sceneFilesDone(scene) : null;
    })
      .catch(e => kbToast.show('download', 'The game\'s files could not be downloaded: ' + e.message))
      .finally(() => removeRunDependency('kb-deferred'));
  }

  function sceneFilesDone(scene) {
    const load = start(manifest.scenes[scene]);
    loads.set(root + scene, load);
    return load.finished.then(() => { if (load.error) throw new Error(load.error); });
  }

  return { prepare, sceneFiles, manifest: () => manifest };
})();
