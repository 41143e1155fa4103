/*
 * Adds child nodes to an already drawn node tree for things that are not drawn meshes: collider
 * shapes, spline centrelines, the sun and the main camera. Each pass finds its objects in the
 * world, maps them to node indices through `nodeOf`, and passes over those without a node. Most
 * children start from a copy of their parent's extras, so the parents' meanings must be set before
 * these functions run. Adding a node may move the node list in memory, so a reference into it must
 * not be used after `scene.add`. Positions on nodes stay in the engine's frame, while vectors in
 * extras are mirrored here.
 */
#include "app/TrackExportParts.h"

#include <algorithm>
#include <cmath>

#include "platform/Collider.h"
#include "platform/MeshCollider.h"
#include "platform/MeshPrimitives.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "spline/Curve.h"
#include "spline/SplineFormer.h"

namespace kb::app {
namespace {

// glTF lights shine and cameras look along their node's -z, the engine's along +z: a child turned half way
// round y does it.
const Quaternion kFaceForward(0.0f, 1.0f, 0.0f, 0.0f);

// Points of a centreline per metre of road (and the bounds of their number).
constexpr float kCurvePointsPerMetre = 1.0f;
// Two points are the fewest that make a line, and the upper bound keeps a very long road from
// swelling the file.
constexpr int kMinCurvePoints = 2, kMaxCurvePoints = 4096;

Value colorValue(const Color& c) { return Value(Value::Array{c.r, c.g, c.b}); }

// Gives -1 for an object that has no node in the export; callers test for that before they index
// the node list.
int nodeOfObject(const NodeOf& nodeOf, const GameObject& g) {
    const auto it = nodeOf.find(&g);
    return it == nodeOf.end() ? -1 : it->second;
}

// A copy of the parent's extras with `key` set: a child part keeps the meaning of what it belongs to. (Values
// share their members when copied, so the copy is made member by member.)
Value extrasWith(const MeshScene& scene, int parent, const std::string& key, Value v) {
    // This reference points into the node list, which is safe to read here because nothing is
    // added until the copy is complete.
    const Value& from = scene.nodes[static_cast<std::size_t>(parent)].extras;
    Value extras = Value::object();
    if (from.isObject())
        for (const auto& [k, e] : from.members()) extras.set(k, e);
    extras.set(key, std::move(v));
    return extras;
}

// Turns colliders into "-col" nodes for one export. One instance must serve the whole pass,
// because it holds the unit meshes, the material index and the per-parent numbering that the nodes
// share.
class ColliderNodes {
public:
    explicit ColliderNodes(MeshScene& scene) : scene_(scene) {}

    void add(const Collider& c, int parent) {
        // A second collider on one object: "Name_2-col", keeping the suffix readers look for at the end.
        const int k = ++perNode_[parent];
        // Read only to build the name below; the `add` at the end of this method may leave the
        // reference dangling.
        const std::string& owner = scene_.nodes[static_cast<std::size_t>(parent)].name;
        MeshSceneNode node = MeshSceneNode::placed(owner + (k > 1 ? "_" + std::to_string(k) : "") + "-col");
        Value shape = Value::object();
        if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
            shape.set("shape", "box");
            // The extras get the mirrored centre, while `place` receives the engine's own, since
            // node transforms are converted when the file is written.
            shape.set("center", fileVector(box->center()));
            // A size is an extent, not a position, so it does not go through `fileVector`, which
            // would turn its x negative.
            shape.set("size", Value(Value::Array{box->size().x, box->size().y, box->size().z}));
            place(node, box->center(), box->size(), unitBox_, [] { return primitives::box(); });
        } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
            // The unit sphere has radius 0.5, so its scale is the diameter: a radius of 1.5 gives
            // a scale of 3 on each axis.
            const float d = 2.0f * sphere->radius();
            shape.set("shape", "sphere");
            shape.set("center", fileVector(sphere->center()));
            shape.set("radius", sphere->radius());
            place(node, sphere->center(), {d, d, d}, unitSphere_, [] { return primitives::sphere(0.5f, 16); });
        } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
            // Drawn as the cylinder around it; the extras hold the capsule.
            const float d = 2.0f * capsule->radius();
            shape.set("shape", "capsule");
            shape.set("center", fileVector(capsule->center()));
            shape.set("radius", capsule->radius());
            shape.set("height", capsule->height());
            shape.set("axis", capsule->direction());
            // The unit cylinder is 1 across and 1 high along y, so radius 0.5 and height 2 give
            // the scale (1, 2, 1).
            place(node, capsule->center(), {d, capsule->height(), d}, unitCylinder_,
                  [] { return primitives::cylinder(0.5f, 1.0f, 16); });
            // The cylinder stands along y, so direction 1 needs no turn. A quarter turn about z
            // lays it along x, and one about x lays it along z. Scale applies before rotation, so
            // the height stays on the cylinder's own axis.
            if (capsule->direction() == 0) node.rotation = Quaternion::euler(0, 0, 90);
            if (capsule->direction() == 2) node.rotation = Quaternion::euler(90, 0, 0);
        } else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&c)) {
            shape.set("shape", "mesh");
            // A mesh collider needs no placing, as its mesh is already in the owner's space.
            // Without triangles the node still goes out, with its extras but nothing to draw.
            if (mesh->sharedMesh() && mesh->sharedMesh()->triangleCount() > 0) node.mesh = mesh->sharedMesh();
        } else {
            // A collider of another type gets no node at all.
            return;
        }
        shape.set("trigger", c.isTrigger());
        node.extras = extrasWith(scene_, parent, "collider", std::move(shape));
        // Asked for only when there is a mesh, so an export without drawn colliders gains no
        // "Collider" material.
        if (node.mesh) node.material = material();
        scene_.add(std::move(node), parent);
    }

private:
    template <class Make>
    static void place(MeshSceneNode& node, const Vector3& center, const Vector3& size, MeshPtr& unit, Make make) {
        // Position and scale are set before the extent check, so a box of size (4, 0, 4) keeps its
        // place in the file without a mesh. The negated test also turns away NaN, for which every
        // comparison is false.
        node.position = center;
        node.scale = size;
        // A collider of no extent in some direction has nothing to draw.
        if (!(size.x > 0 && size.y > 0 && size.z > 0 && std::isfinite(size.x + size.y + size.z))) return;
        // Made on first use, then shared: all boxes point to one mesh and differ only in their
        // node's scale.
        if (!unit) unit = make();
        node.mesh = unit;
    }

    int material() {
        if (material_ < 0) {
            // The game never draws a collider: fully see-through (blended, so viewers write no depth for it),
            // green for whoever raises its alpha. Editors still show the node.
            scene_.materials.push_back(MeshSceneMaterial::of("Collider", Color(0.2f, 0.85f, 0.4f, 0.0f), {}, false));
            material_ = static_cast<int>(scene_.materials.size()) - 1;
        }
        return material_;
    }

    MeshScene& scene_;
    MeshPtr unitBox_, unitSphere_, unitCylinder_;
    // Colliders met so far, by the index of their parent node.
    std::unordered_map<int, int> perNode_;
    // Index into `scene_.materials`, or -1 until the first drawn collider needs it.
    int material_ = -1;
};

// The control points in the order the chain runs from the start node.
Value controlPoints(const Curve& curve) {
    Value points = Value::array();
    std::vector<bool> seen(curve.nodes.size(), false);
    for (const Curve::Step& step : curve.steps) {
        // A step can name a node already listed, as when a loop comes back to its start: steps 0,
        // 1, 2, 0 give the points 0, 1, 2. Numbers outside the node list are passed over.
        if (step.number < 0 || step.number >= curve.count() || seen[static_cast<std::size_t>(step.number)]) continue;
        seen[static_cast<std::size_t>(step.number)] = true;
        const CurveNode& n = curve.node(step.number);
        Value p = Value::object();
        p.set("position", fileVector(n.position));
        p.set("inTangent", fileVector(n.leftP));
        p.set("outTangent", fileVector(n.rightP));
        p.set("roll", n.roll);
        p.set("width", n.width);
        points.push(std::move(p));
    }
    return points;
}

}  // namespace

// Subtracting from zero instead of negating keeps an x of 0 from becoming -0 in the file. (3, 1,
// 2) becomes [-3, 1, 2].
Value fileVector(const Vector3& v) { return Value(Value::Array{0.0f - v.x, v.y, v.z}); }

// `trackScene` runs this before `addCurves`, so the collider nodes copy their parent's extras
// before a spline's "curve" data is in them.
void addColliders(World& world, MeshScene& scene, const NodeOf& nodeOf) {
    ColliderNodes nodes(scene);
    for (Collider* c : world.findAll<Collider>()) {
        if (!c->enabled() || !c->gameObject().activeInHierarchy()) continue;
        if (const int parent = nodeOfObject(nodeOf, c->gameObject()); parent >= 0) nodes.add(*c, parent);
    }
}

void addCurves(World& world, MeshScene& scene, const NodeOf& nodeOf) {
    for (SplineFormer* spline : world.findAll<SplineFormer>()) {
        const int parent = nodeOfObject(nodeOf, spline->gameObject());
        // One control point makes no curve, so such a spline gets neither extras nor a centreline.
        if (parent < 0 || spline->Nodes.size() < 2) continue;
        const Curve& read = spline->ReadCurve();
        Value curve = Value::object();
        curve.set("loop", read.loop);
        curve.set("length", read.length);
        curve.set("points", controlPoints(read));
        // Valid only until `scene.add` at the end of the loop body; the child's name and extras
        // are built from it before that.
        MeshSceneNode& owner = scene.nodes[static_cast<std::size_t>(parent)];
        owner.extras = extrasWith(scene, parent, "curve", std::move(curve));

        // A length that is not finite counts as 0 here, which leads to the smallest number of
        // points.
        const float length = std::isfinite(read.length) ? read.length : 0.0f;
        // One more point than metres, so both ends are included: 120.5 m gives 121 + 1 = 122
        // points, 0 m is raised to 2, and 5000 m is held to 4096.
        const int count = std::clamp(static_cast<int>(std::ceil(length * kCurvePointsPerMetre)) + 1, kMinCurvePoints,
                                     kMaxCurvePoints);
        MeshSceneNode line = MeshSceneNode::placed(owner.name + "-centreline");
        // The line hangs under the spline's node, so its points must be in that node's local space
        // or the transform would apply twice.
        for (const Vector3& p : read.sample(count)) line.line.push_back(spline->ToLocalPoint(p));
        // Built afresh instead of with `extrasWith`, which would copy the owner's whole "curve"
        // entry into the line as well.
        Value extras = Value::object();
        extras.set("kind", "road");
        extras.set("spline", owner.name);
        extras.set("centreline", true);
        line.extras = std::move(extras);
        scene.add(std::move(line), parent);
    }
}

void addLightAndCamera(World& world, MeshScene& scene, const NodeOf& nodeOf) {
    if (const Light* sun = Light::main(world); sun) {
        Value environment = Value::object();
        // The environment is written even when the sun's object has no node; then only the light
        // itself and the "sun" name are left out.
        if (const int parent = nodeOfObject(nodeOf, sun->gameObject()); parent >= 0) {
            // Copied, not referenced, because the name is used again after `scene.add`.
            const std::string name = scene.nodes[static_cast<std::size_t>(parent)].name;
            scene.lights.push_back({name, sun->color, sun->intensity});
            // The half turn sits on a child because turning the owner would turn its meshes and
            // other children too.
            MeshSceneNode light = MeshSceneNode::placed(name + "-light", {}, kFaceForward);
            light.light = static_cast<int>(scene.lights.size()) - 1;
            light.extras = extrasWith(scene, parent, "light", true);
            scene.add(std::move(light), parent);
            environment.set("sun", name);
        }
        environment.set("sunIntensity", sun->intensity);
        environment.set("ambient", colorValue(sun->ambientColor));
        // A missing "fog" entry means the fog is off.
        if (sun->fog) {
            Value fog = Value::object();
            fog.set("color", colorValue(sun->fogColor));
            fog.set("start", sun->fogStart);
            fog.set("end", sun->fogEnd);
            environment.set("fog", std::move(fog));
        }
        Value sky = Value::object();
        sky.set("top", colorValue(sun->skyTopColor));
        sky.set("horizon", colorValue(sun->skyHorizonColor));
        sky.set("ground", colorValue(sun->skyGroundColor));
        environment.set("sky", std::move(sky));
        // Replaces the scene's extras as a whole; without a main light they stay as they were.
        scene.extras = std::move(environment);
    }
    if (const Camera* camera = Camera::main(world); camera) {
        if (const int parent = nodeOfObject(nodeOf, camera->gameObject()); parent >= 0) {
            const std::string name = scene.nodes[static_cast<std::size_t>(parent)].name;
            scene.cameras.push_back(
                {name, camera->effectiveFieldOfView(), camera->effectiveNear(), camera->effectiveFar()});
            MeshSceneNode view = MeshSceneNode::placed(name + "-camera", {}, kFaceForward);
            // The camera was just appended, so its index is the last one; the node must refer to
            // it by that index.
            view.camera = static_cast<int>(scene.cameras.size()) - 1;
            view.extras = extrasWith(scene, parent, "camera", true);
            scene.add(std::move(view), parent);
        }
    }
}

}  // namespace kb::app
