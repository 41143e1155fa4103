#pragma once
// Changes made to the scene document as a whole: a new spline is a copy of another spline's object written
// into the document (every registered field of its lofting set-up comes along), then the document is put in
// place. Pure functions over value trees.
#include <string>

#include "platform/Math.h"
#include "platform/Value.h"

namespace kb::editor {

// An object id the document does not use yet: `base`, else base_2, base_3, ...
std::string freeId(const Value& scene, const std::string& base);

// The entry of object `id` in the document's "objects"; null when there is none.
const Value* objectEntry(const Value& scene, const std::string& id);

// The object `id` sits under `ancestor` (its parent, or its parent's, ...).
bool isDescendant(const Value& scene, const std::string& id, const std::string& ancestor);

// The document with a copy of object `sourceId` (its components, not its children) added as a root object
// `newId` named `name` at world position `position`, keeping the source's rotation and scale. References to
// the source inside the copy name the copy (a spline's lofting groups hand their meshes to its own filter and
// collider), and every `nodesField` list of the copy is empty. The objects under the source that the copy
// still refers to (a lofting group's mesh objects on children) are copied too, as children of the copy named
// as they were (ids newId_name), and the copy refers to those. Throws std::invalid_argument when the document
// has no such object.
Value withObjectCopied(const Value& scene, const std::string& sourceId, const std::string& newId,
                       const std::string& name, const Vector3& position, const std::string& nodesField);

}  // namespace kb::editor
