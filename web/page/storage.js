// Progress that lasts: the data folder (/data, the game's SQLite store) is copied to IndexedDB after each
// committed write. A copy that fails in any way (quota, abort, error, no answer) ends as failed: the progress
// stays in the page, a toast names the cause, and the copy is tried again with a growing delay until one lands.
// A page going out of sight or away copies at once.
'use strict';
window.kbStorage = (() => {
  const retryDelaysMs = [1000, 2000, 4000, 8000, 15000, 30000];
  const answerTimeoutMs = 10000;  // IndexedDB that never answers counts as a failure
  const s = {
    busy: false, again: false, dirty: false, failed: false, noStorage: false, failures: 0, saves: 0,
    lastError: null, token: 0, startedAt: 0, failedAfterMs: null,
  };
  let watchdog = null;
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

  function finish(token, err) {
    if (token !== s.token || !s.busy) return;  // a late answer of a copy already given up
    clearTimeout(watchdog);
    s.busy = false;
    if (err) {
      s.failed = true;
      s.failures++;
      s.lastError = causeOf(err);
      s.failedAfterMs = performance.now() - s.startedAt;
      const delay = retryDelaysMs[Math.min(s.failures - 1, retryDelaysMs.length - 1)];
      kbToast.show('storage ' + s.lastError, 'Progress not saved: ' + describe(s.lastError) + ' (' + s.lastError +
                   '). Play on; it keeps trying.');
      clearTimeout(retry);
      retry = setTimeout(() => { retry = null; save(); }, delay);
      return;
    }
    s.saves++;
    if (s.failed) {
      s.failed = false;
      s.failures = 0;
      kbToast.clear('storage ' + s.lastError);
    }
    if (s.again) {
      s.again = false;
      save();
    }
  }

  function save() {
    if (s.noStorage) return;
    s.dirty = true;
    if (s.busy) {
      s.again = true;
      return;
    }
    clearTimeout(retry);
    retry = null;
    s.busy = true;
    s.dirty = false;
    s.again = false;  // this copy takes every write so far
    s.startedAt = performance.now();
    const token = ++s.token;
    watchdog = setTimeout(() => finish(token, new Error('timed out')), answerTimeoutMs);
    FS.syncfs(false, err => finish(token, err));
  }

  // A write not yet in IndexedDB (or a copy waiting for its retry) goes now.
  function flush() {
    if (s.dirty || retry !== null || s.again) save();
  }

  // IndexedDB reports a full quota as an aborted transaction, which the file system's copy never hears of:
  // every transaction it opens is watched, and an abort ends the copy in progress.
  function watchTransactions() {
    const getDB = IDBFS.getDB;
    IDBFS.getDB = (name, callback) => getDB(name, (err, db) => {
      if (db && !db.kbWatched) {
        const open = db.transaction.bind(db);
        db.transaction = (...args) => {
          const t = open(...args);
          t.addEventListener('abort', () => finish(s.token, t.error || new Error('transaction aborted')));
          return t;
        };
        db.kbWatched = true;
      }
      callback(err, db);
    });
  }

  document.addEventListener('visibilitychange', () => { if (document.hidden) flush(); });
  window.addEventListener('pagehide', flush);
  return { state: s, save, flush, watchTransactions };
})();
