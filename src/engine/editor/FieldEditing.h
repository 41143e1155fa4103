#pragma once
// The inspector's side of the type registry: a component's shown fields as values, and edits of the numbers,
// booleans and texts inside them, read back through the fields' own codecs.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Component.h"
#include "platform/Value.h"
#include "platform/World.h"

namespace kb::editor {

struct InspectedField {
    std::string name;
    Value value;
    // Plain data only (numbers, booleans, texts, and arrays and objects of them); fields that hold references
    // or assets are shown, not edited.
    bool editable = false;
};

// The fields the inspector shows (registered and not hidden), in registration order.
std::vector<InspectedField> inspectFields(World& world, const Component& c);

// Where a value sits inside a field: member names and array indices, outermost first.
using ValuePath = std::vector<std::variant<std::string, size_t>>;

// `tree` with the value at `path` replaced by `leaf` (std::out_of_range when the path is not in the tree).
Value replacedAt(const Value& tree, const ValuePath& path, const Value& leaf);

// Sets the value at `path` inside `field` (an empty path: the field itself) through the field's codec, then
// calls onFieldEdited(field). A number the field holds as an integer is rounded. Throws std::invalid_argument
// for a field that is unknown, hidden or not editable, and SceneFileError when the value does not fit; the
// field keeps its value then.
void editField(World& world, Component& c, std::string_view field, const ValuePath& path, const Value& leaf);

}  // namespace kb::editor
