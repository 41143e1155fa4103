#pragma once
// The inspector's widgets for a field's value (a value tree, FieldEditing.h): numbers, booleans and texts as
// Dear ImGui widgets, arrays and objects as trees, references and assets as read-only labels.
#include <optional>

#include "engine/editor/FieldEditing.h"
#include "platform/Value.h"

namespace kb::editor {

// A leaf the designer changed: where it sits in the field, and its new value.
struct FieldEdit {
    ValuePath path;
    Value leaf;
};

class ValueUi {
public:
    // `heldId` and `heldValue` outlive the frame: the number being dragged keeps its own value, so integer
    // fields can step.
    ValueUi(unsigned& heldId, double& heldValue) : heldId_(heldId), heldValue_(heldValue) {}

    // Draws a field's value (read-only unless `editable`); the leaf changed this frame, if any.
    std::optional<FieldEdit> draw(const char* label, const Value& v, bool editable);

private:
    void node(const char* label, const Value& v, ValuePath& path, std::optional<FieldEdit>& edit);

    unsigned& heldId_;
    double& heldValue_;
};

}  // namespace kb::editor
