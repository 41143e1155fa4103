#pragma once
// What the page tells the running game (exported functions the page's scripts call, web/page/lifecycle.js):
// the browser's Back, and the page going out of sight.
#include "platform/World.h"

namespace kb::engine::web {

void setPageWorld(World* world);

// Back (the History API's popstate): the game's own way back, as Escape: a level opens its pause menu, a menu
// goes one screen back. The page asks before leaving the home garage itself.
void pageBack();
// The page is hidden (another tab, the phone's home screen): the game pauses as on a lost focus and lets go of
// every finger (their ends never reach a hidden page).
void pageHidden();
// The page's safe-area insets in CSS pixels (env(safe-area-inset-*), less what the toast already covers): the
// canvases keep them clear.
void pageSafeArea(float left, float top, float right, float bottom);
// Whether the page's main pointer is a finger (CSS `pointer: coarse`): the canvases lay out in physical units.
void pageTouchScreen(bool on);

}  // namespace kb::engine::web
