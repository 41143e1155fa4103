/*
 * Loads a small canvas scene whose KeyboardHint points at the Text beside it, then steps the world
 * through touches and a noted keyboard, reading after each stage whether that Text is enabled.
 */
#include <gtest/gtest.h>

#include "platform/Input.h"
#include "platform/ui/Text.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {

constexpr const char* kScene = R"({"objects": [
  {"id": "canvas", "name": "Canvas", "components": [{"type": "Canvas"}]},
  {"id": "keys", "name": "Keys", "parent": "canvas", "components": [{"type": "UiRect"},
    {"type": "Text", "text": "Keys: arrows drive"},
    {"type": "KeyboardHint", "hint": {"ref": "keys", "component": "Text"}}]}]})";

// A touch-only player never sees the key list; the first key shows it, and it stays.
TEST(KeyboardHint, HiddenUntilAKeyboardIsInUse) {
    test::TestWorld w;
    w.load(kScene);
    w.step();
    Text& hint = w.component<Text>("Keys");
    EXPECT_FALSE(hint.enabled());
    w->input().touchBegan(0, {10, 10});
    w->input().touchEnded(0, {10, 10});
    w.step(2);
    EXPECT_FALSE(hint.enabled()) << "touches are not a keyboard";
    w->input().noteKeyboard();
    w.step();
    EXPECT_TRUE(hint.enabled());
    // Nothing notes the keyboard again during these frames, so the hint has to stay on without
    // further key input.
    w.step(3);
    EXPECT_TRUE(hint.enabled());
}

}  // namespace
