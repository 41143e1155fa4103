#pragma once
// `kerbstone edit SCENE.json`: a scene file opened in a window for editing, with the editor's camera, node
// picking and dragging, and the inspector panel.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/World.h"

namespace kb::editor {

struct EditOptions {
    std::filesystem::path scene;         // the file to edit; Ctrl+S writes it back
    std::filesystem::path assetRoot;     // empty: the assets the game was built with
    std::filesystem::path exportRoot;    // base of relative export folders; empty: the current folder
    std::filesystem::path tracksFolder;  // where File -> New makes the player's tracks
    std::string newTrack;                // a new track by this name in tracksFolder is made and edited
    std::string select;                  // id or name of a node object to select at the start
    std::filesystem::path input;         // scripted input (events by frame, as headless); empty: none
    std::string screenshot;              // write the last of `frames` frames to this PNG file
    long long frames = -1;               // stop after this many frames; -1: until the window is closed
    double frameTime = 1.0 / 60.0;       // game time per frame for screenshots
};

class Editor;

// Closing the window with unsaved changes asks once: the first close is refused (the status says why), a
// close after that goes through. The events of one click on the close button (a window event, then a quit)
// count as one close; saving makes the next close ask again.
class CloseGuard {
public:
    static constexpr std::uint32_t kSameCloseMs = 300;
    explicit CloseGuard(Editor& editor) : editor_(editor) {}
    bool allowClose(std::uint32_t nowMs);
    void frame();  // once per frame

private:
    Editor& editor_;
    bool refused_ = false;
    std::uint32_t refusedAt_ = 0;
};

// A world for editing: not playing (only types that run while editing get their hooks, guides are drawn),
// with the preference store in memory, so that editing never touches a player's progress.
std::unique_ptr<World> openEditingWorld(const std::filesystem::path& assetRoot = {});

// Runs the editor until its window is closed (or the frame count is reached). Returns 0; 2 when no window can
// be opened or the options do not fit; 1 when the scene cannot be read (the message names the file and the
// place).
int runEditor(const EditOptions& options);

}  // namespace kb::editor
