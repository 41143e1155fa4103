#include "engine/editor/Editor.h"

#include <algorithm>
#include <cmath>

#include "engine/core/JsonFile.h"
#include "engine/editor/SceneWriter.h"
#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Guides.h"

namespace kb::editor {

void EditorControls::onFrame() {
    if (editor) editor->update();
}

void EditorControls::onGuidePass() {
    if (editor) editor->drawGuides();
}

void EditorControls::describe(TypeBuilder<EditorControls>& t) { t.runsWhileEditing(); }

namespace {
void registerEditorTypes(TypeRegistry& r) { r.add<EditorControls>("EditorControls"); }
}  // namespace
KB_REGISTER_TYPES(registerEditorTypes)

Editor::Editor(World& world, std::unique_ptr<SplineAccess> splines, std::filesystem::path sceneFile,
               std::filesystem::path exportRoot)
    : world_(world),
      splines_(std::move(splines)),
      sceneFile_(std::move(sceneFile)),
      exportRoot_(std::move(exportRoot)) {
    try {
        original_ = parseJsonFile(sceneFile_);
    } catch (const std::exception&) {
        original_ = Value();  // a scene that is not (yet) a file: saved from scratch
    }
    GameObject& g = world_.createObject("Editor Camera");
    g.setTag("MainCamera");
    g.transform().setSiblingIndex(0);  // the first camera tagged "MainCamera" is the one drawn
    world_.keepAlive(g);
    Camera& cam = g.addComponent<Camera>();
    cam.nearClipPlane = 0.1f;
    cam.farClipPlane = 5000.0f;
    EditorControls& controls = g.addComponent<EditorControls>();
    controls.editor = this;
    object_ = &g;
    camera_ = &cam;
    controls_ = &controls;
    frameStart();
    view_.apply(g.transform());
}

Editor::~Editor() {
    if (EditorControls* c = controls_.get()) c->editor = nullptr;
    if (GameObject* g = object_.get()) world_.destroyImmediate(*g);
}

Camera& Editor::camera() const { return *camera_; }
GameObject& Editor::object() const { return *object_; }

void Editor::notify(std::string text, bool problem) {
    status_ = std::move(text);
    if (problem)
        log::warning(status_);
    else
        log::info(status_);
}

// ---------------------------------------------------------------- the frame

void Editor::update() {
    if (onUpdate) onUpdate(*this);
    if (!camera_) return;
    const Input& in = world_.input();
    const bool ctrl = in.key(Key::LeftControl) || in.key(Key::RightControl);
    const bool shift = in.key(Key::LeftShift) || in.key(Key::RightShift);
    updateView(ctrl, shift);
    updateKeys(ctrl);
    updateNodes(shift);
}

void Editor::updateView(bool ctrl, bool shift) {
    const Input& in = world_.input();
    Camera& cam = *camera_;
    // Movement counts from the frame after the press: the press frame's movement happened before it.
    const bool wasOrbiting = orbiting_, wasPanning = panning_;
    if (in.mouseButtonDown(1) && !pointerCaptured_) orbiting_ = true;
    if (in.mouseButtonDown(2) && !pointerCaptured_) panning_ = true;
    if (!in.mouseButton(1)) orbiting_ = false;
    if (!in.mouseButton(2)) panning_ = false;
    if (orbiting_ && wasOrbiting) view_.orbit(in.pointerDelta());
    if (panning_ && wasPanning) view_.pan(in.pointerDelta(), cam.effectiveFieldOfView(), cam.pixelSize().y);
    if (scroll_ != 0.0f) {
        view_.zoom(scroll_);
        scroll_ = 0.0f;
    }
    if (!keyboardCaptured_ && !ctrl) {
        auto axis = [&](Key minus, Key plus) { return (in.key(plus) ? 1.0f : 0.0f) - (in.key(minus) ? 1.0f : 0.0f); };
        const Vector3 dir(axis(Key::A, Key::D), axis(Key::Q, Key::E), axis(Key::S, Key::W));
        if (dir != Vector3::zero()) view_.fly(dir, world_.time().deltaTime(), shift);
    }
    // Depth range that follows the view, from a node up close to a whole track.
    cam.nearClipPlane = math::clamp(view_.distance * 0.002f, 0.02f, 5.0f);
    cam.farClipPlane = std::max(2000.0f, view_.distance * 20.0f);
    view_.apply(cam.transform());
}

void Editor::updateKeys(bool ctrl) {
    if (keyboardCaptured_) return;
    const Input& in = world_.input();
    if (ctrl) {
        if (in.keyDown(Key::S)) save();
        return;
    }
    if (in.keyDown(Key::N)) addNode();
    if (in.keyDown(Key::Delete)) removeSelected();
    if (in.keyDown(Key::X)) exportMeshes();
    if (in.keyDown(Key::F)) frameSelected();
}

void Editor::updateNodes(bool shift) {
    const Input& in = world_.input();
    const Camera& cam = *camera_;
    const Vector2 pointer = in.pointerPosition();
    guides_ = splines_->nodes(world_);
    const std::optional<size_t> hit = pointerCaptured_ ? std::nullopt : pickNode(cam, guides_, pointer);
    hovered_ = hit ? guides_[*hit].node : nullptr;

    if (in.mouseButtonDown(0) && !pointerCaptured_) {
        select(hovered_.get());
        dragging_ = false;
        if (Component* n = selected_.get(); n && in.mouseButton(0)) {
            drag_.begin(cam, n->transform().position(), pointer, shift);
            dragging_ = true;
        }
    }
    if (!dragging_) return;
    Component* n = selected_.get();
    if (!n || !in.mouseButton(0)) {
        dragging_ = false;
        return;
    }
    // Shift pressed or let go mid-drag: carry on from here on the other plane.
    if (shift != drag_.ground()) drag_.begin(cam, n->transform().position(), pointer, shift);
    if (const std::optional<Vector3> p = drag_.update(cam, pointer); p && *p != n->transform().position())
        setNodePosition(*n, *p);
}

void Editor::drawGuides() {
    if (!camera_) return;
    const Transform& view = camera_->transform();
    auto ring = [&](const Vector3& c, float r, const Color& colour) {
        constexpr int kSegments = 32;
        const Vector3 x = view.right() * r, y = view.up() * r;
        Vector3 prev = c + x;
        for (int i = 1; i <= kSegments; ++i) {
            const float a = static_cast<float>(i) / kSegments * 2.0f * math::Pi;
            const Vector3 p = c + x * std::cos(a) + y * std::sin(a);
            Guides::line(prev, p, colour);
            prev = p;
        }
    };
    // Through the handles: a node may have moved or gone since this frame's update.
    auto radiusOf = [&](const Component* n) {
        for (const NodeGuide& g : guides_)
            if (g.node == n) return g.radius;
        return 0.5f;
    };
    Component* selected = selected_.get();
    if (selected) {
        const float r = radiusOf(selected);
        ring(selected->transform().position(), r * 1.5f, Color::yellow());
        ring(selected->transform().position(), r * 1.6f, Color::yellow());
    }
    if (Component* hovered = hovered_.get(); hovered && hovered != selected)
        ring(hovered->transform().position(), radiusOf(hovered) * 1.4f, Color::white());
}

// ---------------------------------------------------------------- selection

void Editor::select(Component* node) {
    if (node && !splines_->isNode(*node)) node = nullptr;
    selected_ = node;
}

Component* Editor::nodeAt(Vector2 screenPoint) {
    if (!camera_) return nullptr;
    const std::vector<NodeGuide> guides = splines_->nodes(world_);
    const std::optional<size_t> hit = pickNode(*camera_, guides, screenPoint);
    return hit ? guides[*hit].node : nullptr;
}

// ---------------------------------------------------------------- commands

Component* Editor::addNode() {
    Component* n = selected_.get();
    if (!n) {
        notify("Select a node first: N adds a node after the selected one", true);
        return nullptr;
    }
    const std::string after = n->gameObject().name();
    Component* added = splines_->addNodeAfter(*n);
    if (!added) {
        notify("Cannot add a node after " + after + ": it is not in its spline's list", true);
        return nullptr;
    }
    select(added);
    modified_ = true;
    notify("Added " + added->gameObject().name() + " after the selected node");
    return added;
}

bool Editor::removeSelected() {
    Component* n = selected_.get();
    if (!n) {
        notify("Select a node first: Delete removes the selected node", true);
        return false;
    }
    const std::string name = n->gameObject().name();
    std::string why;
    if (!splines_->removeNode(*n, why)) {
        notify("Cannot remove " + name + ": " + why, true);
        return false;
    }
    selected_.reset();
    hovered_.reset();
    dragging_ = false;
    modified_ = true;
    notify("Removed " + name);
    return true;
}

bool Editor::save() {
    try {
        const GameObject* own = object_.get();
        original_ = saveScene(world_, sceneFile_, &original_, [own](const GameObject& g) { return &g == own; });
        modified_ = false;
        notify("Saved " + sceneFile_.string());
        return true;
    } catch (const std::exception& e) {
        notify(std::string("Not saved: ") + e.what(), true);
        return false;
    }
}

ExportResult Editor::exportMeshes() {
    ExportResult r = splines_->exportAll(world_, exportRoot_);
    if (r.sceneChanged) modified_ = true;
    std::string text;
    if (r.files.empty() && r.errors.empty()) {
        text = "Nothing to export: no lofting group has a mesh";
    } else {
        text = "Exported " + std::to_string(r.files.size()) + " files";
        if (!r.files.empty()) text += " to " + r.files.front().parent_path().string();
        for (const std::string& e : r.errors) text += "\n" + e;
    }
    notify(text, !r.errors.empty() || r.files.empty());
    return r;
}

void Editor::frameSelected() {
    Component* n = selected_.get();
    if (!n) {
        frameAll();
        return;
    }
    float radius = 5.0f;
    for (const NodeGuide& g : splines_->nodes(world_))
        if (g.node == n) radius = std::max(radius, g.radius * 8.0f);
    view_.frame(n->transform().position(), radius, camera_ ? camera_->effectiveFieldOfView() : 60.0f);
}

void Editor::frameStart() {
    const std::vector<NodeGuide> guides = splines_->nodes(world_);
    if (guides.size() < 2) {
        frameAll();
        return;
    }
    // Behind the first node, looking along the spline: a whole track seen from afar is mostly fog.
    const Vector3 a = guides[0].position, b = guides[1].position;
    const Vector3 d = b - a;
    view_.pivot = Vector3::lerp(a, b, 0.5f);
    view_.yaw = Vector2(d.x, d.z).sqrMagnitude() > 1e-6f ? std::atan2(d.x, d.z) / math::Deg2Rad : 0.0f;
    view_.pitch = 30.0f;
    view_.distance = math::clamp(d.magnitude() * 1.5f, 15.0f, 150.0f);
}

void Editor::frameAll() {
    const std::vector<NodeGuide> guides = splines_->nodes(world_);
    if (guides.empty()) {
        view_.frame(Vector3::zero(), 10.0f, camera_ ? camera_->effectiveFieldOfView() : 60.0f);
        return;
    }
    Vector3 lo = guides.front().position, hi = lo;
    for (const NodeGuide& g : guides) {
        lo = Vector3::min(lo, g.position);
        hi = Vector3::max(hi, g.position);
    }
    const Bounds b = Bounds::fromMinMax(lo, hi);
    view_.frame(b.center, std::max(b.extents.magnitude(), 5.0f), camera_ ? camera_->effectiveFieldOfView() : 60.0f);
}

void Editor::setNodePosition(Component& node, const Vector3& worldPosition) {
    if (!std::isfinite(worldPosition.x) || !std::isfinite(worldPosition.y) || !std::isfinite(worldPosition.z)) return;
    node.transform().setPosition(worldPosition);
    splines_->changed(node);
    modified_ = true;
}

bool Editor::editField(Component& c, std::string_view field, const ValuePath& path, const Value& leaf) {
    try {
        editor::editField(world_, c, field, path, leaf);
    } catch (const std::exception& e) {
        notify(std::string("Not changed: ") + e.what(), true);
        return false;
    }
    splines_->changed(c);
    modified_ = true;
    return true;
}

}  // namespace kb::editor
