#pragma once
// The panel's minimap: the whole track from above in a window of its own at the top right, with the roads'
// length under it; a click or a drag on the map moves the view's pivot there.
namespace kb::editor {

class Editor;

void drawMinimap(Editor& editor);

}  // namespace kb::editor
