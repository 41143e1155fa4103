// Registration of the spline toolkit's component types (the splines, and the components that drive a spline from
// code) and the fields of its data classes.
#include "platform/GameObject.h"  // the writer of handle fields
#include "platform/TypeRegistry.h"
#include "spline/ProceduralSpline.h"
#include "spline/SplineFormer.h"
#include "spline/SplineNode.h"
#include "waypoints/WaypointsModule.h"

// Lists the node's settings and its two callable methods under the names that scene data uses. The
// run-time caches, such as _number, the tangent points and the neighbour handles, are left out
// because the node derives them again. A key is more than a label: the scene rule for nodes looks
// up "LoftWidthScale" by that exact text, so renaming it here alone would make the rule pass over
// the field without checking its range.
void SplineNode::describe(kb::TypeBuilder<SplineNode>& t) {
    // The owning spline is the one field given to hiddenField: whoever creates the node sets it,
    // and owner() finds the spline from it. The runsWhileEditing mark at the end of the chain
    // matters because FrameStep refreshes the node only while editing.
    t.hiddenField("SplineFormer", &SplineNode::SplineFormer)
        .field("AdditionalLoftAngle", &SplineNode::AdditionalLoftAngle)
        .field("TangentGuidesMode", &SplineNode::TangentGuidesMode)
        .field("LeftPCoefficient", &SplineNode::LeftPCoefficient)
        .field("RightPCoefficient", &SplineNode::RightPCoefficient)
        .field("LoftWidthScale", &SplineNode::LoftWidthScale)
        .field("LeftTangent", &SplineNode::LeftTangent)
        .field("RightTangent", &SplineNode::RightTangent)
        .method("RefreshNode", &SplineNode::RefreshNode)
        .method("Split", &SplineNode::Split)
        .runsWhileEditing();
}

// Describes the spline in the same way as its nodes, with the node list as its hidden field.
// "Nodes" and "SegmentsNumber" are also the keys that the scene rules read to find repeated nodes
// and out-of-range segment counts, so these strings and those in the rules must change together.
void SplineFormer::describe(kb::TypeBuilder<SplineFormer>& t) {
    t.field("Coefficient", &SplineFormer::Coefficient)
        .field("LoftAngle", &SplineFormer::LoftAngle)
        .field("LoftDirection", &SplineFormer::LoftDirection)
        .field("SegmentScale", &SplineFormer::SegmentScale)
        .field("LoftingGroups", &SplineFormer::LoftingGroups)
        .field("Loop", &SplineFormer::Loop)
        .hiddenField("Nodes", &SplineFormer::Nodes)
        .field("SegmentsNumber", &SplineFormer::SegmentsNumber)
        .field("QuadraticSmooth", &SplineFormer::QuadraticSmooth)
        .field("RollerCoasterFix", &SplineFormer::RollerCoasterFix)
        .field("EndTangentsMode", &SplineFormer::EndTangentsMode)
        .field("ExportOptions", &SplineFormer::ExportOptions)
        .field("VisualOptions", &SplineFormer::VisualOptions)
        .field("WaypointsModule", &SplineFormer::WaypointsModule)
        .method("InvalidateMesh", &SplineFormer::InvalidateMesh)
        .method("AddNewNode", &SplineFormer::AddNewNode)
        .method("Clear", &SplineFormer::Clear)
        .runsWhileEditing();
}

// A data class fills a FieldList instead of a TypeBuilder: it names its fields, but has no
// callable methods and no editing mark.
void SplineFormer::ManagedMesh::describeFields(kb::FieldList<ManagedMesh>& f) {
    f.field("vertexCount", &ManagedMesh::vertexCount)
        .field("vertices", &ManagedMesh::vertices)
        .field("triangles", &ManagedMesh::triangles)
        .field("uv", &ManagedMesh::uv)
        .field("normals", &ManagedMesh::normals)
        .field("tangents", &ManagedMesh::tangents)
        .field("bounds", &ManagedMesh::bounds);
}

// A new member of the group takes part only once it is added here. StartPiece and mStartPiece are
// separate entries, as are EndPiece and mEndPiece, so the leading m must be kept in the key.
void SplineFormer::LoftingGroup::describeFields(kb::FieldList<LoftingGroup>& f) {
    // ResultMesh, mSegmentMesh and ResultSegments are rebuilt whenever the spline starts.
    f.field("MeshCollider", &LoftingGroup::MeshCollider)
        .field("MeshFilter", &LoftingGroup::MeshFilter)
        .field("ProcessOriginNormals", &LoftingGroup::ProcessOriginNormals)
        .field("ProcessOriginTangents", &LoftingGroup::ProcessOriginTangents)
        .field("RecalculateNormals", &LoftingGroup::RecalculateNormals)
        .field("SegmentMesh", &LoftingGroup::SegmentMesh)
        .field("StartPiece", &LoftingGroup::StartPiece)
        .field("EndPiece", &LoftingGroup::EndPiece)
        .field("SmoothNormals", &LoftingGroup::SmoothNormals)
        .field("Weld", &LoftingGroup::Weld)
        .field("WeldingDistance", &LoftingGroup::WeldingDistance)
        .field("StartPosition", &LoftingGroup::StartPosition)
        .field("EndPosition", &LoftingGroup::EndPosition)
        .field("ActiveSegmentsNumber", &LoftingGroup::ActiveSegmentsNumber)
        .field("mStartPiece", &LoftingGroup::mStartPiece)
        .field("mEndPiece", &LoftingGroup::mEndPiece);
}

// These switches and texts form one nested block; each key repeats its member's name exactly,
// including the underscore of _uk.
void SplineFormer::ExportOptionsContainer::describeFields(kb::FieldList<ExportOptionsContainer>& f) {
    f.field("DefaultExportFolder", &ExportOptionsContainer::DefaultExportFolder)
        .field("ShowSaveAsDialog", &ExportOptionsContainer::ShowSaveAsDialog)
        .field("ShowExportResultDialog", &ExportOptionsContainer::ShowExportResultDialog)
        .field("ExtendedNaming", &ExportOptionsContainer::ExtendedNaming)
        .field("AddObjectName", &ExportOptionsContainer::AddObjectName)
        .field("AddLoftingGroupIndex", &ExportOptionsContainer::AddLoftingGroupIndex)
        .field("CustomName", &ExportOptionsContainer::CustomName)
        .field("AddDateTime", &ExportOptionsContainer::AddDateTime)
        .field("AddAutoIncrementNumber", &ExportOptionsContainer::AddAutoIncrementNumber)
        .field("_uk", &ExportOptionsContainer::_uk);
}

// Holds display settings only, kept apart from the fields that shape the loft, which SplineFormer
// and its lofting groups list themselves.
void SplineFormer::VisualOptionsContainer::describeFields(kb::FieldList<VisualOptionsContainer>& f) {
    f.field("NodeSize", &VisualOptionsContainer::NodeSize)
        .field("ShowTangentNodes", &VisualOptionsContainer::ShowTangentNodes)
        .field("ShowTangents", &VisualOptionsContainer::ShowTangents)
        .field("ShowNodeLinks", &VisualOptionsContainer::ShowNodeLinks)
        .field("ShowSegmentsPath", &VisualOptionsContainer::ShowSegmentsPath);
}

namespace {
// Binds each class to the name it is known by. The scene rules are registered under the same
// "SplineFormer" and "SplineNode" strings, so a type renamed only here would no longer match its
// rule.
void registerSplineTypes(kb::TypeRegistry& r) {
    r.add<SplineFormer>("SplineFormer");
    r.add<SplineNode>("SplineNode");
    r.add<ProceduralSpline>("ProceduralSpline");
    r.add<Randomizer>("Randomizer");
}
}  // namespace
// The function above has internal linkage and is used nowhere else, so this line alone brings the
// four types into the registry.
KB_REGISTER_TYPES(registerSplineTypes)
