/*
 * Draws the editor's inspector with ImGui and turns clicks and edited values into calls on Editor.
 * attach() registers two hooks with the current ImGui context: one runs draw() at the end of each
 * ImGui frame, the other forgets the context when it shuts down. Scene values are read afresh
 * every frame, so the panel itself keeps only small interface state: the number being dragged, the
 * spline chosen as template and whether a widget was active. After the widgets, draw() tells the
 * editor whether ImGui wants the pointer or the keyboard.
 */
#include "engine/editor/EditorPanel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "engine/editor/Editor.h"
#include "engine/editor/SplineEditing.h"
#include "platform/GameObject.h"

namespace kb::editor {
namespace {

// One changed leaf and the keys and indices leading to it from the field's value. An empty path
// means the field's value is itself the leaf.
struct Edit {
    ValuePath path;
    Value leaf;
};

// Draws a field's value: numbers, booleans and texts as widgets (read-only unless `editable`), arrays and
// objects as trees. Returns the leaf the user changed this frame.
class ValueUi {
public:
    // Holds references to the panel's members because a ValueUi lives for one drawSelection()
    // call, while a drag lasts over many frames.
    ValueUi(unsigned& heldId, double& heldValue) : heldId_(heldId), heldValue_(heldValue) {}

    // The path starts empty, and node() pushes and pops one step per level, so an edit copies
    // exactly the way down to its leaf.
    std::optional<Edit> draw(const char* label, const Value& v, bool editable) {
        ValuePath path;
        std::optional<Edit> edit;
        if (!editable) ImGui::BeginDisabled();
        node(label, v, path, edit);
        if (!editable) ImGui::EndDisabled();
        return edit;
    }

private:
    // Two to four numbers fit on one row of drag boxes; empty, single, longer or mixed arrays are
    // drawn as a tree instead.
    static bool smallVector(const Value& v) {
        if (!v.isArray() || v.size() < 2 || v.size() > 4) return false;
        for (const Value& e : v.asArray())
            if (!e.isNumber()) return false;
        return true;
    }

    // The short text for an array, reference or asset. A plain object gives an empty string, which
    // makes node() open it as a tree.
    static std::string summary(const Value& v) {
        if (v.isArray()) return std::to_string(v.size()) + (v.size() == 1 ? " item" : " items");
        if (v.isObject()) {
            if (const Value* r = v.find("ref"); r && r->isString()) return "-> " + r->asString();
            if (const Value* a = v.find("asset"); a && a->isString())
                return a->asString().empty() ? std::string("(made while editing)") : a->asString();
        }
        return {};
    }

    void node(const char* label, const Value& v, ValuePath& path, std::optional<Edit>& edit) {
        switch (v.kind()) {
            case Value::Kind::Null: ImGui::LabelText(label, "none"); break;
            case Value::Kind::Bool: {
                bool b = v.asBool();
                if (ImGui::Checkbox(label, &b)) edit = Edit{path, Value(b)};
                break;
            }
            case Value::Kind::Number: {
                const ImGuiID id = ImGui::GetID(label);
                // While this number is held, the widget gets its own last value back instead of
                // the scene's, so an edit that is refused does not pull the number back during the
                // drag.
                double d = id == heldId_ ? heldValue_ : v.asNumber();
                // Half a percent of the value per pixel, but at least 0.01: 200 moves by 1 a
                // pixel, while 0.5 would give 0.0025 and so moves by 0.01.
                const double speed = std::max(std::fabs(v.asNumber()) * 0.005, 0.01);
                const bool changed = ImGui::DragScalar(label, ImGuiDataType_Double, &d, static_cast<float>(speed),
                                                       nullptr, nullptr, "%.6g");
                // IsItemActive() asks about the last widget submitted, so this has to follow
                // DragScalar directly.
                if (ImGui::IsItemActive()) {
                    heldId_ = id;
                    heldValue_ = d;
                } else if (heldId_ == id) {
                    // Only the field that was held clears the id; the other numbers drawn this
                    // frame must leave it alone.
                    heldId_ = 0;
                }
                // A typed infinity or NaN is dropped here and never reaches the scene.
                if (changed && std::isfinite(d)) edit = Edit{path, Value(d)};
                break;
            }
            case Value::Kind::String: {
                char buf[512];
                std::snprintf(buf, sizeof buf, "%s", v.asString().c_str());
                // The edit comes only with Enter, so half-typed text does not become a change.
                // ImGui keeps its own copy while the box is active, so refilling buf each frame
                // does not undo the typing.
                if (ImGui::InputText(label, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue))
                    edit = Edit{path, Value(std::string(buf))};
                break;
            }
            case Value::Kind::Array: {
                if (smallVector(v)) {
                    double values[4];
                    for (size_t i = 0; i < v.size(); ++i) values[i] = v.asArray()[i].asNumber();
                    double before[4];
                    // The copy shows afterwards which component moved, so that only this one is
                    // returned: dragging the second of (1, 2, 3) to 2.5 gives a path ending in
                    // index 1 and the leaf 2.5.
                    std::memcpy(before, values, sizeof values);
                    if (ImGui::DragScalarN(label, ImGuiDataType_Double, values, static_cast<int>(v.size()), 0.05f,
                                           nullptr, nullptr, "%.4g"))
                        for (size_t i = 0; i < v.size(); ++i)
                            if (values[i] != before[i] && std::isfinite(values[i])) {
                                path.emplace_back(i);
                                edit = Edit{path, Value(values[i])};
                                path.pop_back();
                                break;
                            }
                    break;
                }
                const std::string head = std::string(label) + "  (" + summary(v) + ")";
                // The label alone is the widget's ID and the text with the count is only shown, so
                // the tree stays open when the number of items changes.
                if (ImGui::TreeNode(label, "%s", head.c_str())) {
                    for (size_t i = 0; i < v.size(); ++i) {
                        path.emplace_back(i);
                        const std::string item = "[" + std::to_string(i) + "]";
                        // The index joins the ID stack, so equal labels below two elements stay
                        // separate widgets.
                        ImGui::PushID(static_cast<int>(i));
                        node(item.c_str(), v.asArray()[i], path, edit);
                        ImGui::PopID();
                        path.pop_back();
                    }
                    ImGui::TreePop();
                }
                break;
            }
            case Value::Kind::Object: {
                const std::string s = summary(v);
                // A reference or asset is one read-only line. If the "ref" or "asset" is not a
                // string, the summary is empty and the object is drawn as a tree.
                if (!s.empty() && (v.has("ref") || v.has("asset"))) {
                    ImGui::LabelText(label, "%s", s.c_str());
                    break;
                }
                if (ImGui::TreeNode(label)) {
                    for (const auto& [key, e] : v.members()) {
                        path.emplace_back(key);
                        node(key.c_str(), e, path, edit);
                        path.pop_back();
                    }
                    ImGui::TreePop();
                }
                break;
            }
        }
    }

    unsigned& heldId_;
    double& heldValue_;
};

}  // namespace

EditorPanel::EditorPanel(Editor& editor) : editor_(editor) {}

// The hooks carry a pointer to this panel, so they must go before it does. If the context was shut
// down first, onShutdown() has cleared context_ and there is nothing to remove.
EditorPanel::~EditorPanel() {
    if (!context_) return;
    for (unsigned id : hooks_)
        if (id) ImGui::RemoveContextHook(context_, id);
}

// Can be called again every frame: it returns false until an ImGui context exists, and once
// attached it returns true without adding the hooks twice.
bool EditorPanel::attach() {
    if (context_) return true;
    ImGuiContext* current = ImGui::GetCurrentContext();
    if (!current) return false;
    context_ = current;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_EndFramePre;  // still inside the frame: windows may be added
    hook.Callback = &EditorPanel::onEndFrame;
    // The callbacks get the panel back through this pointer, so the panel must stay at the same
    // address while it is attached.
    hook.UserData = this;
    // ImGui stores a copy of the hook, which is why the same local can be changed and used for the
    // second one.
    hooks_[0] = ImGui::AddContextHook(context_, &hook);
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = &EditorPanel::onShutdown;
    hooks_[1] = ImGui::AddContextHook(context_, &hook);
    return true;
}

void EditorPanel::onEndFrame(ImGuiContext*, ImGuiContextHook* hook) {
    static_cast<EditorPanel*>(hook->UserData)->draw();
}

void EditorPanel::onShutdown(ImGuiContext*, ImGuiContextHook* hook) {
    auto* panel = static_cast<EditorPanel*>(hook->UserData);
    // With context_ null the destructor leaves the dead context alone, and a later attach() can
    // take a new one.
    panel->context_ = nullptr;  // the context goes, and its hooks with it
    panel->hooks_[0] = panel->hooks_[1] = 0;
}

void EditorPanel::draw() {
    ImGuiIO& io = ImGui::GetIO();
    // The wheel goes to the scene only when ImGui has no use for it; otherwise scrolling the
    // inspector would zoom the view as well.
    if (!io.WantCaptureMouse && io.MouseWheel != 0.0f) editor_.scroll(io.MouseWheel);
    if (editor_.testDriving()) {
        drawDriving();
    } else {
        // FirstUseEver applies these only while ImGui has no stored place for the window, so one
        // the user has moved or resized stays as it is. Height 0 fits the content.
        ImGui::SetNextWindowPos(ImVec2(12, 12), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(380, 0), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowBgAlpha(0.88f);
        // Begin() returns false when the window is collapsed, and the content is then skipped, but
        // End() has to be called either way.
        if (ImGui::Begin("Inspector")) {
            // A negative width leaves that many pixels free at the right, here 150 for the labels.
            ImGui::PushItemWidth(-150.0f);
            drawCommands();
            drawSelection();
            drawSplines();
            drawViewAndSnapping();
            drawHistory();
            drawControls();
            ImGui::PopItemWidth();
        }
        ImGui::End();
    }
    // A number let go ends its step: the next drag of the same field is a step of its own.
    const bool active = ImGui::IsAnyItemActive();
    if (wasActive_ && !active) editor_.sealHistory();
    wasActive_ = active;
    // Passed on in every frame, in a test drive too, so that an old true cannot go on keeping
    // input from the scene.
    editor_.setPointerCaptured(io.WantCaptureMouse);
    editor_.setKeyboardCaptured(io.WantCaptureKeyboard);
}

// The position is set every frame, so the window stays centred when the display changes size; the
// pivot of 0.5 puts its middle, not its left edge, at half the width.
void EditorPanel::drawDriving() {
    // Top centre, below the level's own labels and clear of its buttons.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x * 0.5f, 120.0f), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    ImGui::SetNextWindowBgAlpha(0.7f);
    if (ImGui::Begin("Test drive", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        ImGui::TextUnformatted("Driving the scene as edited; nothing is saved.");
        if (ImGui::Button("Back to the editor (Esc)")) editor_.stopTestDrive();
    }
    ImGui::End();
}

void EditorPanel::drawCommands() {
    const std::string file = editor_.sceneFile().filename().string() + (editor_.modified() ? "  (modified)" : "");
    ImGui::TextUnformatted(file.c_str());
    if (ImGui::Button("Save")) editor_.save();
    ImGui::SameLine();
    if (ImGui::Button("Export")) editor_.exportMeshes();
    ImGui::SameLine();
    // BeginDisabled() counts as opened even when given false, so EndDisabled() follows without a
    // condition.
    ImGui::BeginDisabled(!editor_.history().canUndo());
    if (ImGui::Button("Undo")) editor_.undo();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!editor_.history().canRedo());
    if (ImGui::Button("Redo")) editor_.redo();
    ImGui::EndDisabled();
    if (ImGui::Button("Test drive (F5)")) editor_.startTestDrive(false);
    ImGui::SameLine();
    if (ImGui::Button("From the camera (Shift+F5)")) editor_.startTestDrive(true);
    // The status goes through "%s" because a percent sign in a file name or message would
    // otherwise be read as a format.
    if (!editor_.status().empty()) ImGui::TextWrapped("%s", editor_.status().c_str());
    ImGui::Separator();
}

void EditorPanel::drawSelection() {
    ValueUi ui(heldId_, heldValue_);
    // Fetched after drawCommands() has run: an undo or redo there puts another document in place
    // of the scene, and a node pointer taken earlier could be stale.
    Component* node = editor_.selected();
    if (!node) {
        ImGui::TextDisabled("Left-click a node's sphere to select it.");
        return;
    }
    ImGui::Text("%s", node->gameObject().name().c_str());
    if (ImGui::Button("Add node")) editor_.addNode();
    ImGui::SameLine();
    if (ImGui::Button("Remove node")) editor_.removeSelected();
    Vector3 p = node->transform().position();
    float xyz[3] = {p.x, p.y, p.z};
    // Position is in world space and goes through setNodePosition(), while the component's own
    // fields below go through editField().
    if (ImGui::DragFloat3("Position", xyz, 0.05f, 0.0f, 0.0f, "%.3f"))
        editor_.setNodePosition(*node, {xyz[0], xyz[1], xyz[2]});
    // The component's address joins the ID stack, so fields of the same name in the node and its
    // spline stay separate widgets. heldId_ depends on this too, as GetID() hashes the whole
    // stack.
    ImGui::PushID(node);
    for (const InspectedField& f : inspectFields(editor_.world(), *node))
        if (auto e = ui.draw(f.name.c_str(), f.value, f.editable)) {
            editor_.editField(*node, f.name, e->path, e->leaf);
            break;  // the rest is drawn from the new values next frame
        }
    ImGui::PopID();
    Component* spline = editor_.splines().splineOf(*node);
    if (!spline) return;
    const std::string head = "Spline " + spline->gameObject().name();
    // The header's text is also its ID, so the open or closed state belongs to the spline's name.
    if (ImGui::CollapsingHeader(head.c_str())) {
        ImGui::PushID(spline);
        for (const InspectedField& f : inspectFields(editor_.world(), *spline))
            if (auto e = ui.draw(f.name.c_str(), f.value, f.editable)) {
                editor_.editField(*spline, f.name, e->path, e->leaf);
                break;
            }
        ImGui::PopID();
    }
}

void EditorPanel::drawSplines() {
    if (!ImGui::CollapsingHeader("Splines")) return;
    const std::vector<Component*> splines = editor_.splines().splines(editor_.world());
    // The list is read anew each frame and may have shrunk through a delete or an undo, so an
    // index past the end falls back to the first spline. With no splines at all, the check below
    // keeps the index from being used.
    if (templateIndex_ >= splines.size()) templateIndex_ = 0;
    if (!splines.empty()) {
        const std::string current = splines[templateIndex_]->gameObject().name();
        if (ImGui::BeginCombo("Set-up from", current.c_str())) {
            for (size_t i = 0; i < splines.size(); ++i)
                if (ImGui::Selectable(splines[i]->gameObject().name().c_str(), i == templateIndex_)) templateIndex_ = i;
            ImGui::EndCombo();
        }
        // While nodes are being placed, this button takes the place of "New spline", so a second
        // placement cannot be started from here before the first has ended.
        if (editor_.placing()) {
            if (ImGui::Button("Done placing (Enter)")) editor_.stopPlacing();
        } else if (ImGui::Button("New spline")) {
            editor_.startNewSpline(*splines[templateIndex_]);
        }
    }
    if (Component* spline = editor_.selectedSpline()) {
        const bool loop = editor_.splines().isLoop(*spline);
        // The button names the change, not the state, so it passes the opposite of what was read:
        // a closed spline offers "Open the loop" and sends false.
        if (ImGui::Button(loop ? "Open the loop" : "Close the loop")) setSelectedLoop(editor_, !loop);
        ImGui::SameLine();
        if (ImGui::Button("Delete spline")) deleteSelectedSpline(editor_);
    }
    ImGui::TextDisabled("Ctrl+click on a road's curve splits its segment there.");
}

void EditorPanel::drawViewAndSnapping() {
    if (!ImGui::CollapsingHeader("View and snapping")) return;
    // Only a copy for the checkbox to flip. The editor changes its own flag in toggleTopView(),
    // and the next frame reads it back.
    bool top = editor_.topView();
    if (ImGui::Checkbox("Top view (T)", &top)) editor_.toggleTopView();
    // A reference, so the widgets below write straight into the editor's settings.
    SnapSettings& snap = editor_.snap();
    ImGui::Checkbox("Show the grid", &snap.showGrid);
    ImGui::Checkbox("Snap to the grid (G)", &snap.grid);
    // The buttons step by 0.5, or by 5 with Ctrl held. The box also accepts any typed number, such
    // as 0 or a negative one, so the result is clamped to the allowed range.
    if (ImGui::InputFloat("Grid step", &snap.step, 0.5f, 5.0f, "%.2f"))
        snap.step = std::clamp(snap.step, SnapSettings::kMinStep, SnapSettings::kMaxStep);
    ImGui::Checkbox("Snap to the surface below", &snap.surface);
    ImGui::TextDisabled("During a drag, X, Y or Z locks it to that axis.");
}

void EditorPanel::drawHistory() {
    const CommandHistory& history = editor_.history();
    // Entry 0 is the starting state and not a change, hence size() - 1: five entries with the
    // cursor at 2 read "History (2 of 4)". This relies on that first entry being there. ImGui
    // takes the ID only from "###History", so the header stays open while the numbers change.
    const std::string head =
        "History (" + std::to_string(history.cursor()) + " of " + std::to_string(history.size() - 1) + ")###History";
    if (!ImGui::CollapsingHeader(head.c_str())) return;
    // The jump waits until the list is finished, because a history action first records any
    // pending change as a step, which would alter the list while it is being walked.
    std::optional<size_t> jump;
    // Unlike Begin() and End(), EndListBox() is called only when BeginListBox() returned true.
    if (ImGui::BeginListBox("##steps", ImVec2(-1.0f, 160.0f))) {
        for (size_t i = 0; i < history.size(); ++i) {
            std::string label = history.label(i);
            if (i > history.cursor()) label += "  (undone)";
            // Text after "##" is not shown but counts for the ID, so two steps with the same label
            // can still be clicked separately.
            label += "##" + std::to_string(i);
            if (ImGui::Selectable(label.c_str(), i == history.cursor())) jump = i;
        }
        ImGui::EndListBox();
    }
    if (jump) editor_.jumpTo(*jump);
    ImGui::TextDisabled("%.1f MB held", static_cast<double>(history.bytes()) / (1024.0 * 1024.0));
}

// This is text only, so a changed key binding has to be changed here by hand.
void EditorPanel::drawControls() {
    if (!ImGui::CollapsingHeader("Controls")) return;
    ImGui::TextWrapped(
        "Right-drag: orbit   Middle-drag: pan   Wheel or pinch: zoom   T: top view\n"
        "W A S D: fly, Q E: down / up, Shift: faster\n"
        "Left-click: select a node   Left-drag: move it (Shift: along the ground; X, Y, Z: along an axis)\n"
        "Drag the selected node's tangent rings (Shift: both as long) and its orange roll ring\n"
        "Ctrl+click on a curve: split the segment   G: snap to the grid\n"
        "N: add a node after the selected one   Delete: remove it   F: frame it\n"
        "Ctrl+Z: undo   Ctrl+Shift+Z or Ctrl+Y: redo   F5: test drive (Esc returns)\n"
        "Ctrl+S: save the scene   X: export the lofted meshes (.glb and .obj)");
}

}  // namespace kb::editor
