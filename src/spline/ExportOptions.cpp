// Names of exported lofted meshes.
#include <string>
#include <vector>

#include "platform/GameObject.h"
#include "platform/System.h"
#include "spline/SplineFormer.h"

namespace {

// Finds the group by pointer identity, not by content. A null group, a missing list or a group
// outside the list gives -1, which then appears in the name as "Lg#-1".
int groupIndex(const SplineFormer& splineFormer, const SplineFormer::LoftingGroup* group) {
    if (!splineFormer.LoftingGroups || !group) return -1;
    const auto& groups = *splineFormer.LoftingGroups;
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].get() == group) return static_cast<int>(i);
    return -1;
}

}  // namespace

std::string SplineFormer::ExportOptionsContainer::GetName(const SplineFormer& splineFormer, const LoftingGroup* group) {
    const std::string& objectName = splineFormer.gameObject().name();
    const std::string index = std::to_string(groupIndex(splineFormer, group));
    // The fixed pattern is returned as it stands; the export action keeps it inside its folder.
    if (!ExtendedNaming) return objectName + " Lg#" + index + " result";

    std::vector<std::string> parts;
    if (AddObjectName) parts.push_back(objectName);
    if (AddLoftingGroupIndex) parts.push_back("Lg#" + index);
    if (!CustomName.empty()) parts.push_back(CustomName);
    if (AddDateTime) parts.push_back(kb::system::localDateTimeText());
    // Increments before use and keeps the result, so with this option on, two calls with the same
    // arguments give different names.
    if (AddAutoIncrementNumber) parts.push_back(std::to_string(++_uk));
    std::string name;
    // Spaces go only between parts; with no part chosen the name stays empty.
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) name += ' ';
        name += parts[i];
    }
    return CleanFileName(name);
}

// Works on its own copy and swaps each forbidden character for one underscore, so the length stays
// the same.
std::string SplineFormer::ExportOptionsContainer::CleanFileName(std::string fileName) {
    for (const char bad : kb::system::invalidFileNameChars())
        for (char& c : fileName)
            if (c == bad) c = '_';
    return fileName;
}
