#pragma once
// The one place where the desktop build and the browser build (WebAssembly: one thread, WebGL 2, the page's
// animation frames run the loop) part ways. Everything else asks these constants with `if constexpr`, so that
// both builds compile the same lines; what only a browser can do lives in engine/web/, which only the browser
// build compiles (a call to it in a branch the desktop discards needs no definition there).
namespace kb::engine {

#ifdef __EMSCRIPTEN__
inline constexpr bool kBrowser = true;
#else
inline constexpr bool kBrowser = false;
#endif

// Worker threads (the scene loader's steps, the ad network's fetches): the browser build has none.
inline constexpr bool kHasThreads = !kBrowser;

}  // namespace kb::engine
