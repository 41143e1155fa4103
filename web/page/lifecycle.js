// The page around the running game: sound that starts on the first tap, a hidden page that pauses, the
// browser's Back and Forward kept in the game, and fullscreen on the tap that asks for it.
'use strict';
(() => {
  // Events that count as the player's gesture (touchstart does not): sound may start, fullscreen may open.
  const gestures = ['touchend', 'pointerup', 'click', 'keydown'];
  let lastGesture = -Infinity;
  let fullscreenWish = null;  // a request the browser refused, for the next gesture
  // The game's exports answer once it runs (before, their wrappers exist but reach nothing).
  const game = name => (Module.calledRun && Module[name]) || null;

  const audioContext = () => (Module.SDL2 && Module.SDL2.audioContext) || null;
  function resumeAudio() {
    const ctx = audioContext();
    if (ctx && ctx.state === 'suspended' && !document.hidden) ctx.resume().catch(() => {});
  }

  function setFullscreen(on) {
    const element = document.documentElement;
    const now = !!(document.fullscreenElement || document.webkitFullscreenElement);
    if (on === now) return Promise.resolve();
    if (!on) return (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    const request = element.requestFullscreen || element.webkitRequestFullscreen;
    return Promise.resolve(request.call(element, { navigationUI: 'hide' }));
  }

  // Asked by the game (PageDisplay): at once while the tap that asked still counts as a gesture; a browser that
  // refuses gets it again inside the next gesture's own handler. A request without a recent tap (a stored
  // setting at start) is not kept: fullscreen then waits for the player.
  Module.kbSetFullscreen = on => {
    const fromTap = performance.now() - lastGesture < 1000;
    setFullscreen(on).then(() => { fullscreenWish = null; },
                           () => { fullscreenWish = fromTap ? on : null; });
  };

  for (const type of gestures) {
    document.addEventListener(type, () => {
      lastGesture = performance.now();
      resumeAudio();
      if (fullscreenWish !== null) {
        const on = fullscreenWish;
        fullscreenWish = null;
        setFullscreen(on).catch(() => {});
      }
      armHistory();
    }, { capture: true });
  }

  // Hidden: sound off and the game paused (a level opens its pause menu); shown again, the sound comes back and
  // the menu waits for the player.
  document.addEventListener('visibilitychange', () => {
    const ctx = audioContext();
    if (document.hidden) {
      if (ctx && ctx.state === 'running') ctx.suspend().catch(() => {});
      if (game('_kb_page_hidden')) Module._kb_page_hidden();
    } else {
      resumeAudio();
    }
  });

  // The notch, rounded corners and home bar: the game's canvases keep the safe-area insets clear (the part of the
  // top inset the toast already covers comes off, the canvas starting below it).
  const insets = document.createElement('div');
  insets.id = 'safe-area';
  insets.style.cssText = 'position: fixed; visibility: hidden; pointer-events: none; padding: ' +
    'env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
  document.body.appendChild(insets);
  function reportSafeArea() {
    if (!game('_kb_page_safe_area')) return;
    const css = getComputedStyle(insets);
    const box = document.getElementById('canvas').getBoundingClientRect();
    const px = name => parseFloat(css[name]) || 0;
    Module._kb_page_safe_area(px('paddingLeft'), Math.max(0, px('paddingTop') - box.top), px('paddingRight'),
                              Math.max(0, px('paddingBottom') - (window.innerHeight - box.bottom)));
  }
  // A finger as the main pointer (a phone, a tablet): the game lays out in physical units, fingertip controls.
  const fingers = matchMedia('(pointer: coarse)');
  function reportScreen() {
    reportSafeArea();
    if (game('_kb_page_touch_screen')) Module._kb_page_touch_screen(fingers.matches ? 1 : 0);
  }
  window.addEventListener('resize', reportScreen);
  if (fingers.addEventListener) fingers.addEventListener('change', reportScreen);
  else fingers.addListener(reportScreen);  // older Safari
  Module.postRun.push(reportScreen);

  // Back and Forward: the game keeps one entry of its own above the page's. Back lands on the page's entry,
  // the game goes one step back (or, at the home garage, asks before leaving), and the game's entry comes
  // back, so Forward has nothing to replay and a level in progress stays.
  const leave = document.getElementById('leave');
  let armed = false;
  function armHistory() {
    if (armed) return;
    armed = true;
    history.replaceState({ kerbstone: 'page' }, '');
    history.pushState({ kerbstone: 'game' }, '');
  }

  function atHomeScreen() {
    if (!game('ccall')) return true;
    const scene = JSON.parse(Module.ccall('kb_probe_scene', 'string', [], []));
    if (!scene || scene.index !== 0) return false;
    // Something open over the garage (the settings) closes first.
    const buttons = JSON.parse(Module.ccall('kb_probe_buttons', 'string', [], []));
    return !buttons.some(b => /Close$/.test(b.name));
  }

  window.addEventListener('popstate', e => {
    if (!armed || (e.state && e.state.kerbstone === 'game')) return;
    if (leave.open) {  // Back again while asked: leave
      leave.close();
      history.back();
      return;
    }
    history.pushState({ kerbstone: 'game' }, '');
    if (atHomeScreen()) leave.showModal();
    else if (game('_kb_page_back')) Module._kb_page_back();
  });
  document.getElementById('leave-stay').addEventListener('click', () => leave.close());
  document.getElementById('leave-go').addEventListener('click', () => {
    leave.close();
    armed = false;
    history.go(-2);  // past the game's entry and the page's
  });
})();
