#pragma once
// Copy and paste in the editor (Ctrl+C, Ctrl+V): the selected level objects (with their children and
// components, as the document has them) and spline nodes (their place and their fields). A paste puts the copies
// where the pointer meets the ground (the copied group's middle there), or beside the originals; level objects
// get fresh ids, nodes go after the selected node (else at the end of the spline they came from). The copies
// are selected, and the paste is one step of the history.
#include <optional>
#include <string>
#include <vector>

#include "editor/EditSession.h"
#include "platform/Math.h"
#include "platform/Value.h"
#include "spline/SplineNode.h"

namespace kb::editor {

class Clipboard {
public:
    // What is selected now; the count copied (0, with the reason in the status, when nothing could be).
    size_t copy(EditSession& session);
    // The copies, centred on `at` when given; false with the reason when nothing was pasted.
    bool paste(EditSession& session, std::optional<Vector3> at);
    bool empty() const { return objects_.empty() && nodes_.empty(); }

private:
    struct CopiedNode {
        std::string splineId;
        int index = 0;  // in its spline's list
        Vector3 position;
        float roll = 0.0f, width = 1.0f;
        SplineNode::SplineTangentGuidesMode mode = SplineNode::SplineTangentGuidesMode::Auto;
        float leftK = 1.0f, rightK = 1.0f;
        Vector3 leftTangent, rightTangent;
    };
    std::vector<GameObject*> pasteObjects(EditSession& session, const Vector3& offset);
    std::vector<GameObject*> pasteNodes(EditSession& session, const Vector3& offset);

    Value::Array objects_;             // document entries of the copied objects and their descendants
    std::vector<std::string> roots_;   // the copied objects' ids
    std::vector<Vector3> rootPlaces_;  // where each stood
    std::vector<CopiedNode> nodes_;    // in their splines' order
    Vector3 centre_;
};

}  // namespace kb::editor
