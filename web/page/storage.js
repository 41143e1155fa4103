// Progress that lasts: the data folder (/data, the game's SQLite store) is copied to IndexedDB after each
// committed write. A copy that fails in any way (quota, abort, error, no answer) ends as failed: the progress
// stays in the page, a toast names the cause, and the copy is tried again with a growing delay until one lands.
// A page going out of sight or away copies at once.
//
// While the page knows what IndexedDB holds (after the first read, and after every copy that landed), a copy
// is one transaction opened in the same task as the write that asked for it, with every changed file put at
// once: the data leaves the page before the next frame, so a browser closed a moment after a write keeps it.
// Otherwise (at the start, after a failure) the file system's own copy compares both sides first.
'use strict';
window.kbStorage = (() => {
  const mount = { mountpoint: '/data' };
  const retryDelaysMs = [1000, 2000, 4000, 8000, 15000, 30000];
  const answerTimeoutMs = 10000;  // IndexedDB that never answers counts as a failure
  const s = {
    busy: false, again: false, dirty: false, failed: false, noStorage: false, failures: 0, saves: 0,
    direct: 0, lastError: null, token: 0, startedAt: 0, failedAfterMs: null,
  };
  let stored = null;  // path -> modification time (ms) of what IndexedDB holds, null when not known
  let db = null;
  const copies = new Map();  // token -> { watchdog, files } of each copy not answered yet
  let retry = null;

  function causeOf(err) {
    if (!err) return 'unknown error';
    return err.name && err.name !== 'Error' ? err.name : (err.message || String(err));
  }

  function describe(cause) {
    if (cause === 'QuotaExceededError') return 'storage is full';
    if (cause === 'timed out') return 'storage does not answer';
    return 'storage refused it';
  }

  // What the data folder holds now: path -> modification time (ms).
  function localFiles() {
    let files = null;
    IDBFS.getLocalSet(mount, (err, local) => {  // answers at once: the folder is in memory
      if (err) throw err;
      files = {};
      for (const [path, entry] of Object.entries(local.entries)) files[path] = entry.timestamp.getTime();
    });
    return files;
  }

  function failed(err) {
    s.failed = true;
    s.failures++;
    s.lastError = causeOf(err);
    stored = null;  // what landed is not known any more: the next copy compares both sides
    const delay = retryDelaysMs[Math.min(s.failures - 1, retryDelaysMs.length - 1)];
    kbToast.show('storage ' + s.lastError, 'Progress not saved: ' + describe(s.lastError) + ' (' + s.lastError +
                 '). Play on; it keeps trying.');
    clearTimeout(retry);
    retry = setTimeout(() => { retry = null; save(); }, delay);
  }

  function finish(token, err) {
    const copy = copies.get(token);
    if (!copy) return;  // a late answer of a copy already given up
    clearTimeout(copy.watchdog);
    copies.delete(token);
    s.busy = copies.size > 0;
    if (err) {
      s.failedAfterMs = performance.now() - copy.startedAt;
      for (const later of copies.values()) clearTimeout(later.watchdog);  // they built on this one
      copies.clear();
      s.busy = false;
      failed(err);
      return;
    }
    s.saves++;
    if (s.failed && copies.size === 0) {
      s.failed = false;
      s.failures = 0;
      kbToast.clear('storage ' + s.lastError);
    }
    if (!s.failed && copy.files) stored = copy.files;
    if (s.again && !s.busy) {
      s.again = false;
      save();
    }
  }

  function begin(files) {
    const token = ++s.token;
    const copy = { startedAt: performance.now(), files, watchdog: null };
    copy.watchdog = setTimeout(() => finish(token, new Error('timed out')), answerTimeoutMs);
    copies.set(token, copy);
    s.busy = true;
    s.startedAt = copy.startedAt;
    return token;
  }

  // One transaction with what changed since IndexedDB was last known; the entries as the file system's copy
  // writes them, so the next start reads them as its own.
  function copyDirectly() {
    const token = begin(null);
    let files;
    let t;
    try {
      files = localFiles();
      t = (db.kbOpen || db.transaction.bind(db))([IDBFS.DB_STORE_NAME], 'readwrite');
      const store = t.objectStore(IDBFS.DB_STORE_NAME);
      for (const path of Object.keys(files).sort())
        if (stored[path] !== files[path])
          IDBFS.loadLocalEntry(path, (err, entry) => {
            if (err) throw err;
            store.put(entry, path);
          });
      for (const path of Object.keys(stored).sort().reverse())
        if (!(path in files)) store.delete(path);
    } catch (e) {
      if (t) t.abort();
      finish(token, e);
      return;
    }
    stored = files;  // the next copy builds on this one; a failure of either makes it unknown again
    t.oncomplete = () => finish(token, null);
    t.onerror = e => e.preventDefault();
    t.onabort = () => finish(token, t.error || new Error('transaction aborted'));
    if (t.commit) t.commit();
    s.direct++;
  }

  // The file system's copy: reads what IndexedDB holds, then writes the difference.
  function copyBothWays() {
    let files = null;  // without it the copy still runs; the next one compares both sides again
    try {
      files = localFiles();
    } catch (e) { /* the file system's copy reports it */ }
    const token = begin(files);
    FS.syncfs(false, err => finish(token, err));
  }

  function save() {
    if (s.noStorage) return;
    s.dirty = true;
    const direct = stored && db && !s.failed;
    if (s.busy && !direct) {
      s.again = true;
      return;
    }
    clearTimeout(retry);
    retry = null;
    s.dirty = false;
    s.again = false;  // this copy takes every write so far
    if (direct) copyDirectly();
    else copyBothWays();
  }

  // A write not yet in IndexedDB (or a copy waiting for its retry) goes now.
  function flush() {
    if (s.dirty || retry !== null || s.again) save();
  }

  // IndexedDB reports a full quota as an aborted transaction, which the file system's copy never hears of:
  // every transaction it opens is watched, and an abort ends the copy in progress.
  function watchTransactions() {
    const getDB = IDBFS.getDB;
    IDBFS.getDB = (name, callback) => getDB(name, (err, opened) => {
      if (opened && !opened.kbWatched) {
        const open = opened.transaction.bind(opened);
        opened.transaction = (...args) => {
          const t = open(...args);
          t.addEventListener('abort', () => finish(s.token, t.error || new Error('transaction aborted')));
          return t;
        };
        opened.kbOpen = open;  // for the direct copy, which watches its own transaction
        opened.kbWatched = true;
      }
      if (opened) db = opened;
      callback(err, opened);
    });
  }

  // The folder as read from IndexedDB at the start is what it holds.
  function loaded() {
    try {
      stored = localFiles();
    } catch (e) {
      stored = null;
    }
  }

  document.addEventListener('visibilitychange', () => { if (document.hidden) flush(); });
  window.addEventListener('pagehide', flush);
  return { state: s, save, flush, watchTransactions, loaded };
})();
