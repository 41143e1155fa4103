/*
 * Draws the editor's inspector inside an ImGui context that the window runs, and turns its widgets
 * into calls on the Editor and its session. attach registers two hooks, one that calls draw at the
 * end of a frame and one that forgets the context when it shuts down. draw shows either the
 * test-drive window or the inspector with the minimap, then reports pointer and keyboard capture
 * to the editor. Last, it stores the rectangles of the windows on screen, and contains answers
 * from these until the next draw.
 */
#include "editor/EditorPanel.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "editor/Editor.h"
#include "editor/MinimapPanel.h"
#include "editor/NodeCommands.h"
#include "editor/NodeFields.h"
#include "editor/ObjectPanel.h"
#include "editor/SelectionCommands.h"
#include "editor/SplineCommands.h"
#include "editor/SplineOperations.h"
#include "editor/ValueWidgets.h"
#include "platform/GameObject.h"

namespace kb::editor {

EditorPanel::EditorPanel(Editor& editor) : editor_(editor) {}

// The hooks carry a pointer to this panel, so they must be gone before it is. After a shutdown
// context_ is null and there is nothing left to remove.
EditorPanel::~EditorPanel() {
    if (!context_) return;
    for (unsigned id : hooks_)
        if (id) ImGui::RemoveContextHook(context_, id);
}

// Without a current context it returns false and changes nothing, so it can be tried again later.
// Once joined it returns at once, which keeps the hooks from being added twice.
bool EditorPanel::attach() {
    if (context_) return true;
    ImGuiContext* current = ImGui::GetCurrentContext();
    if (!current) return false;
    context_ = current;
    ImGuiContextHook hook;
    hook.Type = ImGuiContextHookType_EndFramePre;  // still inside the frame: windows may be added
    hook.Callback = &EditorPanel::onEndFrame;
    hook.UserData = this;
    hooks_[0] = ImGui::AddContextHook(context_, &hook);
    // The same struct serves for both hooks, because AddContextHook stores a copy of it.
    hook.Type = ImGuiContextHookType_Shutdown;
    hook.Callback = &EditorPanel::onShutdown;
    hooks_[1] = ImGui::AddContextHook(context_, &hook);
    return true;
}

void EditorPanel::onEndFrame(ImGuiContext*, ImGuiContextHook* hook) {
    static_cast<EditorPanel*>(hook->UserData)->draw();
}

// Clearing context_ keeps the destructor from touching a dead context, and lets attach join a new
// one.
void EditorPanel::onShutdown(ImGuiContext*, ImGuiContextHook* hook) {
    auto* panel = static_cast<EditorPanel*>(hook->UserData);
    panel->context_ = nullptr;  // the context goes, and its hooks with it
    panel->hooks_[0] = panel->hooks_[1] = 0;
}

// The order matters: the wheel is tested against the rectangles of the last draw, since this
// frame's are taken only at the end, once the panel's own windows exist.
void EditorPanel::draw() {
    ImGuiIO& io = ImGui::GetIO();
    // ImGui counts y from the top and contains counts it from the bottom, hence the flip. Over a
    // window the wheel is left to that window and does not zoom the view.
    if (!contains({io.MousePos.x, io.DisplaySize.y - io.MousePos.y}) && io.MouseWheel != 0.0f)
        editor_.view().scroll(io.MouseWheel);
    if (editor_.testDriving()) {
        drawDriving();
    } else {
        // FirstUseEver gives only a starting place, so a window the user has moved stays where it
        // was put. The height of 0 fits the window to its content.
        ImGui::SetNextWindowPos(ImVec2(12, 12), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(380, 0), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowBgAlpha(0.88f);
        if (ImGui::Begin("Inspector")) {
            // A negative width leaves that many pixels at the right of each widget, here 150 for
            // its label.
            ImGui::PushItemWidth(-150.0f);
            drawCommands();
            drawSelection();
            drawSplines();
            drawObjectPanel(editor_);
            file_.draw(editor_);
            drawViewAndSnapping();
            drawHistory();
            drawControls();
            ImGui::PopItemWidth();
        }
        // ImGui wants End after every Begin, even when Begin returned false for a collapsed
        // window, so it stands outside the if.
        ImGui::End();
        drawMinimap(editor_);
    }
    // A number let go ends its step: the next drag of the same field is a step of its own.
    const bool active = ImGui::IsAnyItemActive();
    // Only the change from active to idle seals the step. While a field is held, nothing is sealed
    // here.
    if (wasActive_ && !active) editor_.session().sealHistory();
    wasActive_ = active;
    // A widget in use keeps the pointer wherever it goes; otherwise the panel's windows own it (contains).
    editor_.setPointerCaptured(active);
    editor_.setKeyboardCaptured(io.WantCaptureKeyboard);
    takeArea();
}

// Goes through all windows of the shared context, not only the panel's, so the interface's other
// windows hold the pointer too. Left out are windows that are inactive or hidden, ImGui's own
// fallback window, and those that take no input, through which clicks must still reach the scene.
void EditorPanel::takeArea() {
    area_.clear();
    const float height = ImGui::GetIO().DisplaySize.y;
    for (const ImGuiWindow* w : context_->Windows) {
        if (!w->Active || w->Hidden || w->IsFallbackWindow || (w->Flags & ImGuiWindowFlags_NoInputs)) continue;
        const ImRect r = w->Rect();
        // The rectangle is stored by its bottom-left corner. On a display 1000 pixels high, a
        // window from y 12 to y 212 below the top gets y 1000 - 212 = 788 and height 200.
        area_.push_back({r.Min.x, height - r.Max.y, r.GetWidth(), r.GetHeight()});
    }
}

// Before the first draw the list is empty, so no pixel belongs to the panel.
bool EditorPanel::contains(Vector2 pixel) const {
    for (const Rect& r : area_)
        if (r.contains(pixel)) return true;
    return false;
}

void EditorPanel::drawDriving() {
    // Top centre, below the level's own labels and clear of its buttons.
    ImGui::SetNextWindowPos(ImVec2(ImGui::GetIO().DisplaySize.x * 0.5f, 120.0f), ImGuiCond_Always, ImVec2(0.5f, 0.0f));
    // The Always condition above places the window anew each frame, so it stays centred when the
    // display changes size.
    ImGui::SetNextWindowBgAlpha(0.7f);
    if (ImGui::Begin("Test drive", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse)) {
        ImGui::TextUnformatted("Driving the scene as edited; nothing is saved.");
        if (ImGui::Button("Back to the editor (Esc)")) editor_.stopTestDrive();
    }
    ImGui::End();
}

void EditorPanel::drawCommands() {
    const std::string file =
        editor_.session().sceneFile().filename().string() + (editor_.session().modified() ? "  (modified)" : "");
    ImGui::TextUnformatted(file.c_str());
    if (ImGui::Button("Save")) editor_.session().save();
    ImGui::SameLine();
    if (ImGui::Button("Export")) exportMeshes(editor_.session(), editor_.exportRoot());
    ImGui::SameLine();
    // BeginDisabled and EndDisabled must stay paired, so both are called every frame and only the
    // argument says whether the button is greyed out.
    ImGui::BeginDisabled(!editor_.session().history().canUndo());
    if (ImGui::Button("Undo")) editor_.session().undo();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(!editor_.session().history().canRedo());
    if (ImGui::Button("Redo")) editor_.session().redo();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(editor_.session().selection().empty());
    if (ImGui::Button("Copy")) editor_.copySelection();
    ImGui::EndDisabled();
    ImGui::SameLine();
    // From the panel the copies go beside the originals (Ctrl+V in the view: at the pointer).
    ImGui::BeginDisabled(!editor_.canPaste());
    if (ImGui::Button("Paste")) editor_.paste();
    ImGui::EndDisabled();
    if (ImGui::Button("Test drive (F5)")) editor_.startTestDrive(false);
    ImGui::SameLine();
    // The button has the pointer: the road nearest the middle of the view.
    if (ImGui::Button("From the view's middle (Shift+F5: the pointer)")) {
        // The middle is the same point whether y is counted from the top or the bottom, so this
        // needs no flip: 1920 by 1080 gives (960, 540).
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        editor_.startTestDriveAt(Vector2(size.x * 0.5f, size.y * 0.5f));
    }
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    if (!editor_.session().status().empty()) ImGui::TextWrapped("%s", editor_.session().status().c_str());
    // At most three problems are listed, to keep the commands short: with five, three lines and
    // "(and 2 more)".
    const std::vector<RoadProblem>& problems = editor_.roadProblems();
    for (size_t i = 0; i < problems.size() && i < 3; ++i)
        ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.2f, 1.0f), "! %s", describe({problems[i]}).c_str());
    if (problems.size() > 3) ImGui::TextDisabled("(and %zu more)", problems.size() - 3);
    drawFindings();
    ImGui::Separator();
}

void EditorPanel::drawFindings() {
    // What the game would refuse (red) or warn of (yellow) if the scene were played as it stands.
    const std::vector<SceneFinding>& items = editor_.sceneFindings().items;
    // The list stops at four findings and the line after the loop counts the rest: six findings
    // end with "(and 2 more findings)".
    for (size_t i = 0; i < items.size() && i < 4; ++i) {
        const SceneFinding& f = items[i];
        const ImVec4 colour = f.isError() ? ImVec4(1.0f, 0.35f, 0.3f, 1.0f) : ImVec4(1.0f, 0.9f, 0.3f, 1.0f);
        ImGui::PushStyleColor(ImGuiCol_Text, colour);
        ImGui::TextWrapped("%s %s: %s", f.isError() ? "Error" : "Warning", f.path.c_str(), f.message.c_str());
        ImGui::PopStyleColor();
    }
    if (items.size() > 4) ImGui::TextDisabled("(and %zu more findings)", items.size() - 4);
}

void EditorPanel::drawSelection() {
    // This helper lasts for one frame, so the number being dragged is kept in the panel's own
    // fields and handed in each time.
    ValueUi ui(heldId_, heldValue_);
    const Selection& selection = editor_.session().selection();
    if (selection.size() > 1) {
        ImGui::Text("%zu selected: a drag of one moves them all", selection.size());
        ImGui::SameLine();
        if (ImGui::Button("Delete them")) deleteSelection(editor_.session());
    }
    SplineNode* node = selection.node();
    SplineFormer* spline = selection.spline();
    if (!node && !spline) {
        ImGui::TextDisabled("Click a node or a road to select it (Shift+click, a box: more).");
        return;
    }
    if (node) drawNode(*node, ui);
    if (!spline) return;
    float length = 0.0f;
    const std::vector<CurvePoint> curve = curvePoints(*spline, 16);
    // Adds up the straight lines between sampled points, so the figure is an approximation that
    // cuts the bends slightly short. Writing i + 1 on the left keeps an empty curve from wrapping
    // the unsigned size, and the length is then 0.
    for (size_t i = 0; i + 1 < curve.size(); ++i) length += Vector3::distance(curve[i].position, curve[i + 1].position);
    char head[160];
    // ImGui takes the widget's identity from "###spline" alone. The header thus stays open or
    // closed while the name or the length before it changes.
    std::snprintf(head, sizeof head, "Spline %s (%.0f m)###spline", spline->gameObject().name().c_str(),
                  static_cast<double>(length));
    // With a node selected the spline's fields start folded, leaving the room to the node's.
    if (ImGui::CollapsingHeader(head, node ? 0 : ImGuiTreeNodeFlags_DefaultOpen)) {
        // The pointer as an ID keeps fields of the same name on different objects apart.
        ImGui::PushID(spline);
        for (const InspectedField& f : inspectFields(editor_.world(), *spline))
            if (auto e = ui.draw(f.name.c_str(), f.value, f.editable)) {
                editField(editor_.session(), *spline, f.name, e->path, e->leaf);
                break;
            }
        ImGui::PopID();
    }
}

void EditorPanel::drawNode(SplineNode& node, ValueUi& ui) {
    ImGui::Text("%s", node.gameObject().name().c_str());
    // The road's slope at the node, and the steepest stretch of its segments.
    const NodeSlope slope = slopeAround(node);
    ImGui::SameLine();
    ImGui::TextDisabled("slope %+.1f %% here, %.1f %% at most beside it", static_cast<double>(slope.here),
                        static_cast<double>(slope.steepest));
    if (ImGui::Button("Add node")) addNode(editor_.session());
    ImGui::SameLine();
    if (ImGui::Button("Remove node")) removeSelected(editor_.session());
    Vector3 p = node.transform().position();
    // The widget works on a copy and the change is made by moveNode. A speed of 0.05 means that 20
    // pixels of drag move the node by 1, and equal limits of 0 mean no limits.
    float xyz[3] = {p.x, p.y, p.z};
    if (ImGui::DragFloat3("Position", xyz, 0.05f, 0.0f, 0.0f, "%.3f"))
        moveNode(editor_.session(), node, {xyz[0], xyz[1], xyz[2]});

    ImGui::PushID(&node);
    for (const InspectedField& f : nodeFields(editor_.world(), node))
        if (f.name == "TangentGuidesMode")
            drawHandleType(node);  // the type sets the node's tangents up as it needs them
        else if (auto e = ui.draw(f.name.c_str(), f.value, f.editable)) {
            editField(editor_.session(), node, f.name, e->path, e->leaf);
            break;  // the rest is drawn from the new values next frame
        }
    ImGui::PopID();
}

// The combo shows this node's type, but a choice goes to setSelectedHandleType, which is given the
// session and not the node.
void EditorPanel::drawHandleType(const SplineNode& node) {
    using Mode = SplineNode::SplineTangentGuidesMode;
    const Mode modes[] = {Mode::Auto, Mode::Manual, Mode::Aligned, Mode::Free};
    // BeginCombo is false while the list is closed. EndCombo may then not be called, and the
    // tooltip is offered instead.
    if (!ImGui::BeginCombo("Handles", handleTypeName(node.TangentGuidesMode))) {
        if (ImGui::IsItemHovered())
            ImGui::SetTooltip(
                "Auto: the spline's shared length along the neighbours' line\nManual: own lengths on that line\n"
                "Aligned: any direction, the two opposite\nFree: each its own direction");
        return;
    }
    for (const Mode m : modes)
        if (ImGui::Selectable(handleTypeName(m), m == node.TangentGuidesMode))
            setSelectedHandleType(editor_.session(), m);
    ImGui::EndCombo();
}

void EditorPanel::drawSplines() {
    if (!ImGui::CollapsingHeader("Splines")) return;
    // The scene's splines, then the template's plain road (all there is in a scene without roads).
    const std::vector<SplineFormer*> splines = editor_.world().findAll<SplineFormer>();
    // An index equal to the number of splines is valid and means the plain road. With three
    // splines, 0 to 2 are splines, 3 is the plain road, and 4, left over from a longer list, falls
    // back to 0. With none, 0 is the plain road.
    if (templateIndex_ > splines.size()) templateIndex_ = 0;
    auto nameOf = [&](size_t i) {
        return i == splines.size() ? std::string("(a plain road)") : splines[i]->gameObject().name();
    };
    if (ImGui::BeginCombo("Set-up from", nameOf(templateIndex_).c_str())) {
        for (size_t i = 0; i <= splines.size(); ++i)
            if (ImGui::Selectable(nameOf(i).c_str(), i == templateIndex_)) templateIndex_ = i;
        ImGui::EndCombo();
    }
    if (editor_.placing()) {
        if (ImGui::Button("Done placing (Enter)")) editor_.stopPlacing();
    } else if (ImGui::Button("New spline")) {
        // This test must come first, since the plain road's index lies one past the end of the
        // list.
        if (templateIndex_ == splines.size())
            editor_.startPlainSpline();
        else
            editor_.startNewSpline(*splines[templateIndex_]);
    }
    if (SplineFormer* spline = editor_.session().selection().spline()) {
        const bool loop = spline->Loop;
        if (ImGui::Button(loop ? "Open the loop" : "Close the loop")) setSelectedLoop(editor_.session(), !loop);
        ImGui::SameLine();
        if (ImGui::Button("Delete spline")) deleteSelectedSpline(editor_.session());
    }
    ImGui::TextDisabled("Ctrl+click on a road's curve splits its segment there.");
}

void EditorPanel::drawViewAndSnapping() {
    if (!ImGui::CollapsingHeader("View and snapping")) return;
    // The checkbox flips only this local copy. The switch itself is made by toggleTopView, which
    // also has the angles to save or restore.
    bool top = editor_.view().topView();
    if (ImGui::Checkbox("Top view (T)", &top)) editor_.toggleTopView();
    SnapSettings& snap = editor_.snap();
    ImGui::Checkbox("Show the grid", &snap.showGrid);
    ImGui::Checkbox("Snap to the grid (G)", &snap.grid);
    // Any number can be typed here, so the step is brought back into its range before it is used.
    if (ImGui::InputFloat("Grid step", &snap.step, 0.5f, 5.0f, "%.2f"))
        snap.step = std::clamp(snap.step, SnapSettings::kMinStep, SnapSettings::kMaxStep);
    ImGui::Checkbox("Snap to the surface below", &snap.surface);
    ImGui::TextDisabled("During a drag, X, Y or Z locks it to that axis.");
}

void EditorPanel::drawHistory() {
    const CommandHistory& history = editor_.session().history();
    // Positions count from 0, so the size less one is the last of them: six entries with the
    // cursor at 3 read "3 of 5".
    const std::string head =
        "History (" + std::to_string(history.cursor()) + " of " + std::to_string(history.size() - 1) + ")###History";
    if (!ImGui::CollapsingHeader(head.c_str())) return;
    // The choice is kept until the list is finished, so that the history does not change while it
    // is being walked.
    std::optional<size_t> jump;
    if (ImGui::BeginListBox("##steps", ImVec2(-1.0f, 160.0f))) {
        for (size_t i = 0; i < history.size(); ++i) {
            std::string label = history.label(i);
            if (i > history.cursor()) label += "  (undone)";
            // The number after "##" is not shown. It gives steps with equal labels separate
            // identities.
            label += "##" + std::to_string(i);
            if (ImGui::Selectable(label.c_str(), i == history.cursor())) jump = i;
        }
        ImGui::EndListBox();
    }
    if (jump) editor_.session().jumpTo(*jump);
    ImGui::TextDisabled("%.1f MB held", static_cast<double>(history.bytes()) / (1024.0 * 1024.0));
}

void EditorPanel::drawControls() {
    if (!ImGui::CollapsingHeader("Controls")) return;
    // TextWrapped reads this text as a format string, so a percent sign added to it must be
    // written twice.
    ImGui::TextWrapped(
        "Right-drag: orbit   Middle-drag: pan   Wheel or pinch: zoom   T: top view\n"
        "W A S D: fly, Q E: down / up, Shift: faster\n"
        "Left-click: select a node or a road   Shift+click: add or take out   Drag on empty space: box select\n"
        "Left-drag a node: move it and the rest of the selection (Shift: along the ground; X, Y, Z: an axis)\n"
        "Drag the selected node's tangent rings (Shift: both as long) and its orange roll ring\n"
        "Ctrl+click on a curve: split the segment   G: snap to the grid\n"
        "N: add a node after the selected one   Delete: remove the selection   F: frame it\n"
        "Ctrl+Z: undo   Ctrl+Shift+Z or Ctrl+Y: redo   F5: test drive (Esc returns)\n"
        "Ctrl+S: save the scene   X: export the lofted meshes (.glb and .obj)");
}

}  // namespace kb::editor
