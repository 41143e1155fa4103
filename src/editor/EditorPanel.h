#pragma once
// The editor's inspector panel, drawn with Dear ImGui. It joins the ImGui context the window already runs for
// the interface (a context hook at the end of each of its frames) instead of making a second one, and hands
// the wheel and whether ImGui has the pointer or the keyboard to the editor.
#include <cstddef>
#include <vector>

#include "editor/FilePanel.h"
#include "editor/ValueWidgets.h"
#include "platform/Math.h"

class SplineNode;
struct ImGuiContext;
struct ImGuiContextHook;

namespace kb::editor {

class Editor;

class EditorPanel {
public:
    explicit EditorPanel(Editor& editor);
    ~EditorPanel();
    EditorPanel(const EditorPanel&) = delete;
    EditorPanel& operator=(const EditorPanel&) = delete;

    // Joins the current ImGui context when there is one and the panel has not joined yet. Cheap to call every
    // frame; true once joined.
    bool attach();
    bool attached() const { return context_ != nullptr; }
    // The panel owns the pointer where it was drawn last frame (its windows and their popups): pixels, origin
    // bottom-left.
    bool contains(Vector2 pixel) const;

private:
    static void onEndFrame(ImGuiContext* context, ImGuiContextHook* hook);
    static void onShutdown(ImGuiContext* context, ImGuiContextHook* hook);
    void draw();
    void drawDriving();
    void drawCommands();
    void drawFindings();
    void drawSelection();
    void drawNode(SplineNode& node, ValueUi& ui);
    void drawHandleType(const SplineNode& node);
    void drawSplines();
    void drawViewAndSnapping();
    void drawHistory();
    void drawControls();
    void takeArea();

    Editor& editor_;
    ImGuiContext* context_ = nullptr;
    unsigned hooks_[2] = {0, 0};
    unsigned heldId_ = 0;  // the number being dragged keeps its own value, so integer fields can step
    double heldValue_ = 0.0;
    size_t templateIndex_ = 0;  // the spline a new one copies
    bool wasActive_ = false;    // a widget had the pointer or the keyboard last frame
    std::vector<Rect> area_;    // the windows drawn last frame
    FilePanel file_;
};

}  // namespace kb::editor
