#pragma once
// A test drive from the editor: the same world turns to playing and loads the scene as edited (so meshes,
// colliders and waypoints are rebuilt from it), the scene's own camera and car take over, and on the way back
// the world turns to editing and loads the edited document again, so nothing of the drive (the car, changed
// fields, spawned objects) reaches the document. The editor's view and selection come back as they were.
#include <string>
#include <vector>

#include "editor/EditSession.h"
#include "editor/EditorView.h"
#include "platform/Math.h"

namespace kb::editor {

class TestDrive {
public:
    // Starts the drive; the car starts at its start point, or under the view's pivot (facing the view) when
    // `atCamera`. Throws std::runtime_error when the scene cannot be written or played; the editor is as before.
    TestDrive(EditSession& session, EditorView& view, bool atCamera);
    // Once per frame while driving.
    void frame();
    // Back to editing.
    void end();

private:
    EditSession& session_;
    EditorView& view_;
    std::string document_;  // the scene as edited
    OrbitView orbit_;
    std::vector<std::string> selection_;
    int framesToPlace_ = 0;  // frames left to find the car and move it under the camera
    Vector3 carPosition_;
    float carYaw_ = 0.0f;
};

}  // namespace kb::editor
