#pragma once
// A test drive from the editor: the same world turns to playing and loads the scene as edited (so meshes,
// colliders and waypoints are rebuilt from it), the scene's own camera and car take over, and on the way back
// the world turns to editing and loads the edited document again, so nothing of the drive (the car, changed
// fields, spawned objects) reaches the document. The editor's view and selection come back as they were.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/EditSession.h"
#include "editor/EditorView.h"
#include "platform/LevelStart.h"
#include "platform/Math.h"

namespace kb::editor {

// Where a drive puts the car: a point of the road and the road's direction there.
struct DriveStart {
    Vector3 position;
    float yaw = 0.0f;
};

// The point of a road of the world nearest to a screen point (pixels, origin bottom-left) as `camera` draws it,
// with the road's direction there; none when no road is in view.
std::optional<DriveStart> roadPointNear(World& world, const Camera& camera, Vector2 screenPoint);

class TestDrive {
public:
    // Starts the drive, with no race-information panel: the countdown runs at once. The car starts at its start
    // point, or at `start` when given. Throws std::runtime_error when the scene cannot be written or played; the
    // editor is as before.
    TestDrive(EditSession& session, EditorView& view, std::optional<DriveStart> start = {});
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
    int framesToPlace_ = 0;  // frames left to find the car and move it to the start
    DriveStart start_;
    std::shared_ptr<LevelStart> levelStart_;
};

}  // namespace kb::editor
