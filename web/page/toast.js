// The page's notices: one toast at a time in a bar above the canvas. The canvas gives up the bar's height while
// it shows, so the toast covers no control of the game; its close button dismisses it, and a dismissed notice
// comes back only for a new cause (kbToast.show with another key, or the same key after kbToast.clear).
'use strict';
window.kbToast = (() => {
  const bar = document.getElementById('toast');
  const text = document.getElementById('toast-text');
  const close = document.getElementById('toast-close');
  const canvas = document.getElementById('canvas');
  let shownKey = null;
  let dismissedKey = null;

  // The canvas fills what the bar leaves; the game's window follows the canvas on the resize event.
  function layout() {
    const height = bar.style.display === 'flex' ? bar.getBoundingClientRect().height : 0;
    canvas.style.top = height + 'px';
    canvas.style.height = height ? 'calc(100dvh - ' + height + 'px)' : '';
    window.dispatchEvent(new Event('resize'));
  }

  function show(key, message) {
    if (key === dismissedKey) return;
    text.textContent = message;
    if (shownKey === key) return;
    shownKey = key;
    bar.style.display = 'flex';
    layout();
  }

  function hide() {
    if (shownKey === null) return;
    shownKey = null;
    bar.style.display = 'none';
    layout();
  }

  // The cause is over (a save landed): its notice goes, and a later failure of the same kind is new again.
  function clear(key) {
    if (dismissedKey === key) dismissedKey = null;
    if (shownKey === key) hide();
  }

  close.addEventListener('click', () => {
    dismissedKey = shownKey;
    hide();
  });
  return { show, clear, shown: () => shownKey, dismissed: () => dismissedKey };
})();
