/*
 * Turns pointer frames into drags of the selected node's handles. A press on a handle starts
 * drag_, the following frames pass its points to dragSelectedHandle, and the release seals the
 * session's history. Both pointer and drawGuides read the handles from the node anew on each call,
 * so rings and picking follow the edit; hovered_ and dragging_ are what they share.
 */
#include "editor/HandleTool.h"

#include <vector>

#include "editor/NodeCommands.h"
#include "platform/render/Guides.h"

namespace kb::editor {

bool HandleTool::pointer(const PointerFrame& f) {
    hovered_.reset();
    SplineNode* node = session_.selection().node();
    const std::optional<NodeHandles> h = node ? handlesOf(*node) : std::nullopt;
    // Without a node that has handles there is nothing left to drag, so a running drag is dropped
    // too.
    if (!h) {
        dragging_.reset();
        return false;
    }
    // Tested before f.captured, so a drag that has begun goes on, and can end, while the panel has
    // the pointer.
    if (dragging_) {
        if (!f.input.mouseButton(0)) {
            dragging_.reset();
            session_.sealHistory();
            return true;
        }
        if (const std::optional<Vector3> p = drag_.update(f.camera, f.pointer))
            dragSelectedHandle(session_, *dragging_, *p, f.shift);
        return true;
    }
    if (f.captured) return false;
    // The handles that can move, as spheres to pick.
    std::vector<NodeGuide> spheres;
    // Runs parallel to spheres: the index from pickNode is used in both, so a push to one needs a
    // push to the other in the same order.
    std::vector<HandleKind> kinds;
    const float r = h->size * 0.6f;
    if (h->leftFree) spheres.push_back({node, h->left, r}), kinds.push_back(HandleKind::Left);
    if (h->rightFree) spheres.push_back({node, h->right, r}), kinds.push_back(HandleKind::Right);
    spheres.push_back({node, h->roll, r});
    kinds.push_back(HandleKind::Roll);
    spheres.push_back({node, h->width, r});
    kinds.push_back(HandleKind::Width);
    const std::optional<size_t> hit = pickNode(f.camera, spheres, f.pointer, 6.0f);
    if (!hit) return false;
    hovered_ = kinds[*hit];
    if (!f.input.mouseButtonDown(0)) return false;
    dragging_ = kinds[*hit];
    drag_.begin(f.camera, spheres[*hit].position, f.pointer, false);
    return true;
}

void HandleTool::drawGuides(const Transform& view) {
    SplineNode* node = session_.selection().node();
    const std::optional<NodeHandles> h = node ? handlesOf(*node) : std::nullopt;
    if (!h) return;
    // Lines to the tangent points, rings where a drag can take them; the roll handle.
    const Color tangent(0.2f, 0.9f, 1.0f), roll(1.0f, 0.55f, 0.1f), width(0.85f, 0.3f, 1.0f), hot(1.0f, 1.0f, 1.0f);
    auto colourOf = [&](HandleKind k, const Color& c) { return hovered_ == k || dragging_ == k ? hot : c; };
    Guides::line(h->node, h->left, tangent);
    Guides::line(h->node, h->right, tangent);
    if (h->leftFree) drawRing(view, h->left, h->size * 0.6f, colourOf(HandleKind::Left, tangent));
    if (h->rightFree) drawRing(view, h->right, h->size * 0.6f, colourOf(HandleKind::Right, tangent));
    Guides::line(h->node, h->roll, colourOf(HandleKind::Roll, roll));
    drawRing(view, h->roll, h->size * 0.6f, colourOf(HandleKind::Roll, roll));
    Guides::line(h->node, h->width, colourOf(HandleKind::Width, width));
    drawRing(view, h->width, h->size * 0.6f, colourOf(HandleKind::Width, width));
}

}  // namespace kb::editor
