#pragma once
// The inspector's "Level objects" section: the palette (a coin, a crash obstacle, a checkpoint: armed, each
// click in the view places one), surface snapping, the start and the finish to select, and turning or deleting
// the selected level object.
namespace kb::editor {

class Editor;

void drawObjectPanel(Editor& editor);

}  // namespace kb::editor
