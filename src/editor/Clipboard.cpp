/*
 * Copies selected spline nodes and level objects out of an edit session and pastes them back,
 * moved by one common offset. Objects are kept as entries of the scene's JSON, and nodes as plain
 * values with their spline's id, so the clipboard holds no pointers into the world. A paste first
 * writes the objects into the document and restores the session from it, then places the nodes in
 * the live world. It ends by selecting everything pasted and committing it as a single step.
 */
#include "editor/Clipboard.h"

#include <algorithm>

#include "editor/LevelObjects.h"
#include "editor/SplineOperations.h"
#include "engine/core/JsonFile.h"
#include "engine/editor/SceneWriter.h"
#include "engine/editor/Snapping.h"
#include "platform/GameObject.h"

namespace kb::editor {
namespace {

// The offset a paste without a place under the pointer moves its copies by, to be seen beside the originals.
const Vector3 kBeside{6.0f, 0.0f, 6.0f};

// Returns null when no object with this id carries a spline, for instance after the spline was
// deleted.
SplineFormer* splineById(World& world, const std::string& id) {
    SplineFormer* out = nullptr;
    world.forEachObject([&](GameObject& g) {
        if (!out && g.id() == id) out = g.getComponent<SplineFormer>();
    });
    return out;
}

}  // namespace

// Gathers into locals and fills the members only at the end, so a copy that finds nothing leaves
// the earlier clipboard contents usable. Returns how many nodes and objects were taken.
size_t Clipboard::copy(EditSession& session) {
    const Value scene = parseJsonText(session.document(), session.sceneFile().string());
    const Value::Array& entries = scene.find("objects")->asArray();
    Value::Array objects;
    std::vector<std::string> roots;
    std::vector<Vector3> places;
    std::vector<CopiedNode> nodes;
    Vector3 sum;
    for (GameObject* g : session.selection().objects()) {
        if (SplineNode* n = g->getComponent<SplineNode>()) {
            SplineFormer* sf = n->SplineFormer.get();
            if (!sf) continue;
            nodes.push_back({sf->gameObject().id(), sf->IndexOfNode(n), g->transform().position(),
                             n->AdditionalLoftAngle, n->LoftWidthScale, n->TangentGuidesMode, n->LeftPCoefficient,
                             n->RightPCoefficient, n->LeftTangent, n->RightTangent});
        } else if (const std::optional<LevelObjectKind> kind = kindOf(*g);
                   kind && *kind != LevelObjectKind::Start && *kind != LevelObjectKind::Finish) {
            std::string unused;
            // An empty scene is passed because nothing is being inserted yet; `pasteObjects` makes
            // the real copy against the current document, looking each root up by the id stored
            // below.
            for (Value& o : treeCopy(entries, g->id(), Value::object(), unused)) objects.push_back(std::move(o));
            roots.push_back(g->id());
            const Vector3 p = g->transform().position();
            places.push_back(p);
            // The group's middle is taken on the surface the objects stand on, so a paste on the ground keeps
            // each one's height over it.
            const std::optional<Vector3> below = surfaceBelow(session.world(), p, g);
            // An object at height 2.5 over ground at 1 adds 1 to the sum. With no surface found,
            // or one above the object, its own position counts.
            sum = sum + (below && below->y <= p.y ? Vector3(p.x, below->y, p.z) : p);
            // Skips the sum at the end of the loop, which is for nodes; without this the object
            // would count twice.
            continue;
        } else {
            continue;
        }
        sum = sum + g->transform().position();
    }
    const size_t count = nodes.size() + roots.size();
    if (count == 0) {
        session.notify("Nothing to copy: select nodes or level objects (a track has one start and one finish)", true);
        return 0;
    }
    // Pasted nodes keep their spline's order, whatever order they were selected in.
    std::sort(nodes.begin(), nodes.end(), [](const CopiedNode& a, const CopiedNode& b) {
        return a.splineId != b.splineId ? a.splineId < b.splineId : a.index < b.index;
    });
    objects_ = std::move(objects);
    roots_ = std::move(roots);
    rootPlaces_ = std::move(places);
    nodes_ = std::move(nodes);
    // Each counted item added exactly one position to the sum, so this is their mean.
    centre_ = sum * (1.0f / static_cast<float>(count));
    session.notify("Copied " + std::to_string(count) + (count == 1 ? " object" : " objects") + ": Ctrl+V pastes");
    return count;
}

// Returns false with a notice when nothing was added; the selection is changed and the history
// committed only after a successful paste.
bool Clipboard::paste(EditSession& session, std::optional<Vector3> at) {
    if (empty()) {
        session.notify("Nothing to paste: Ctrl+C copies the selection first", true);
        return false;
    }
    // One offset for everything keeps the layout: with the centre at (10, 0, 10) and the pointer
    // at (30, 2, 10), each copy moves by (20, 2, 0).
    const Vector3 offset = at ? *at - centre_ : kBeside;
    std::vector<GameObject*> pasted;
    try {
        pasted = pasteObjects(session, offset);
    } catch (const std::exception& e) {
        session.notify(std::string("Not pasted: ") + e.what(), true);
        return false;
    }
    for (GameObject* g : pasteNodes(session, offset)) pasted.push_back(g);
    if (pasted.empty()) {
        session.notify("Not pasted: the spline the nodes came from is gone; select a node to paste after", true);
        return false;
    }
    session.select(pasted);
    const std::string what = std::to_string(pasted.size()) + (pasted.size() == 1 ? " object" : " objects");
    session.commit("Paste " + what);
    session.sealHistory();
    session.notify("Pasted " + what);
    return true;
}

std::vector<GameObject*> Clipboard::pasteObjects(EditSession& session, const Vector3& offset) {
    if (roots_.empty()) return {};
    Value scene = parseJsonText(session.document(), session.sceneFile().string());
    // A working list that grows with each copy made below.
    Value::Array objects = scene.find("objects")->asArray();
    std::vector<std::string> ids;
    for (size_t i = 0; i < roots_.size(); ++i) {
        // Rebuilt for every root so that `treeCopy` sees the entries pasted just before as well as
        // those of the document.
        Value current = Value::object();
        current.set("objects", Value(objects));
        std::string id;
        Value::Array copy = treeCopy(objects_, roots_[i], current, id);
        if (copy.empty()) continue;
        // The first entry is the root of the copied tree and the only one moved; the entries after
        // it keep their stored positions.
        copy.front().set("position", vectorValue(rootPlaces_[i] + offset));
        for (Value& o : copy) objects.push_back(std::move(o));
        ids.push_back(id);
    }
    Value out = Value::object();
    // Carries over the scene's other members as they are and swaps in only the longer object list.
    for (const auto& [key, v] : scene.members()) out.set(key, key == "objects" ? Value(objects) : v);
    session.restore(sceneText(out));
    // The copies existed only as text until the restore, so their objects are looked up by the new
    // ids.
    std::vector<GameObject*> found;
    session.world().forEachObject([&](GameObject& g) {
        if (std::find(ids.begin(), ids.end(), g.id()) != ids.end()) found.push_back(&g);
    });
    return found;
}

// With a node selected, all copies go in after it on its spline, whichever spline they came from.
// With none, each goes to the spline it was copied from, and is dropped if that is gone.
std::vector<GameObject*> Clipboard::pasteNodes(EditSession& session, const Vector3& offset) {
    std::vector<GameObject*> out;
    SplineNode* after = session.selection().node();
    for (const CopiedNode& c : nodes_) {
        SplineFormer* sf = after ? after->SplineFormer.get() : splineById(session.world(), c.splineId);
        if (!sf) continue;
        const int k = after ? sf->IndexOfNode(after) : -1;
        // With 5 nodes, a paste after index 1 goes before index 2. After the last node, or with
        // none selected, it is -1, for the end of the spline.
        const int before = k >= 0 && k + 1 < static_cast<int>(sf->Nodes.size()) ? k + 1 : -1;
        SplineNode* n = placeNode(*sf, c.position + offset, before);
        if (!n) continue;
        n->SetAdditionalLoftAngle(c.roll);
        n->SetLoftWidthScale(c.width);
        n->TangentGuidesMode = c.mode;
        n->LeftPCoefficient = c.leftK;
        n->RightPCoefficient = c.rightK;
        n->LeftTangent = c.leftTangent;
        n->RightTangent = c.rightTangent;
        // Comes last because the lines above write plain members, which tell nobody of the change.
        markChanged(*n);
        out.push_back(&n->gameObject());
        // Without this step, copies 1, 2, 3 pasted after A would end up as A, 3, 2, 1.
        if (after) after = n;  // the next copy goes after this one
    }
    return out;
}

}  // namespace kb::editor
