/*
 * Carries calls from the page's scripts into the running game's input and interface. The exported
 * C functions forward to their C++ counterparts, which act on the one world kept by setPageWorld
 * and do nothing while it is null.
 */
#include "engine/web/PageEvents.h"

#include <emscripten/emscripten.h>

#include "engine/ui/UiSystem.h"
#include "platform/Input.h"

namespace kb::engine::web {
namespace {
// Borrowed, not owned: the world must outlive its use here or be replaced with null first.
World* pageWorld = nullptr;
}  // namespace

void setPageWorld(World* world) { pageWorld = world; }

void pageBack() {
    if (!pageWorld) return;
    // Down and up before the next frame: one press of Escape in that frame, and no key held after it.
    pageWorld->input().pressKey(Key::Escape);
    pageWorld->input().releaseKey(Key::Escape);
}

void pageHidden() {
    if (!pageWorld) return;
    pageWorld->input().releaseAll();
    pageWorld->input().loseFocus();
}

void pageSafeArea(float left, float top, float right, float bottom) {
    // Without a world or its UiSystem the insets are dropped, not kept for later.
    if (UiSystem* ui = pageWorld ? UiSystem::of(*pageWorld) : nullptr) ui->setSafeArea({left, top, right, bottom});
}

void pageTouchScreen(bool on) {
    if (pageWorld) pageWorld->input().setTouchScreen(on);
}

}  // namespace kb::engine::web

extern "C" {
EMSCRIPTEN_KEEPALIVE void kb_page_back() { kb::engine::web::pageBack(); }
EMSCRIPTEN_KEEPALIVE void kb_page_hidden() { kb::engine::web::pageHidden(); }
EMSCRIPTEN_KEEPALIVE void kb_page_safe_area(float left, float top, float right, float bottom) {
    kb::engine::web::pageSafeArea(left, top, right, bottom);
}
EMSCRIPTEN_KEEPALIVE void kb_page_touch_screen(int on) { kb::engine::web::pageTouchScreen(on != 0); }
}
