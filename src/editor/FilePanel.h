#pragma once
// The inspector's "File" section: a new track of the player's own by name, and saving the scene under another
// file (which the editor edits from then on).
#include <string>

namespace kb::editor {

class Editor;

class FilePanel {
public:
    void draw(Editor& editor);

private:
    char name_[65] = "My track";
    char path_[512] = "";
};

}  // namespace kb::editor
