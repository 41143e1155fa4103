#pragma once
// A flat top-down map of a race track: the outline of its waypoint path and one dot per kart, placed at the
// kart's nearest path point. It counts each kart's laps from the path intersection, ranks the karts (most laps,
// then furthest along the path) and shows the player's lap and the standings as 3D text.
//
// Map coordinates: world (x, y, z) is drawn at the map object's local (x, z, 0), so moving, turning or scaling the
// map object moves the whole map.
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/FieldCodec.h"
#include "platform/GameObject.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/TextMesh.h"
#include "waypoints/PathIntersectionData.h"

namespace kb {
template <class C>
class TypeBuilder;
}
class SplineFormer;

namespace Curvewright::Demos::Scripts {

// One kart on the map.
class KartPlace {
public:
    kb::Handle<kb::GameObject> KartTransform;  // the kart's object; its name is shown in the standings
    kb::Color Color = kb::Color::white();      // of its dot
    PathIntersectionData Data;                 // its tracked record, updated by the map every frame
    int Laps = 0;

    kb::GameObject* Dot() const { return _dot.get(); }
    void Dot(kb::GameObject* dot) { _dot = dot; }
    const kb::MaterialPtr& Material() const { return _material; }
    void Material(kb::MaterialPtr material) { _material = std::move(material); }

    static void describeFields(kb::FieldList<KartPlace>& f) {
        f.field("KartTransform", &KartPlace::KartTransform)
            .field("Color", &KartPlace::Color)
            .field("Laps", &KartPlace::Laps);
    }

private:
    kb::Handle<kb::GameObject> _dot;
    kb::MaterialPtr _material;  // the dot's own copy of the dots material
};

class WaypointMap : public kb::Component {
public:
    kb::MaterialPtr _lineMaterial;
    kb::MaterialPtr _dotsMaterial;
    kb::Handle<SplineFormer> _splineFormer;
    kb::Handle<kb::LineRenderer> _lineRenderer;  // set at start
    std::vector<KartPlace> _places;
    kb::Handle<kb::TextMesh> _text;
    kb::Handle<kb::GameObject> _player;

    // Indices into _places, from the leader down, as ranked at the start of the latest update.
    const std::vector<int>& Ranking() const { return _ranking; }

    void onFirstFrame() override;
    void onFrame() override;

    static void describe(kb::TypeBuilder<WaypointMap>& t);

private:
    static kb::Vector3 ProjectPoint(const kb::Vector3& world) { return {world.x, world.z, 0.0f}; }
    void rank();
    void writeStandings(int laps);

    std::vector<int> _ranking;
    std::string _standings;  // reused from frame to frame
};

}  // namespace Curvewright::Demos::Scripts
