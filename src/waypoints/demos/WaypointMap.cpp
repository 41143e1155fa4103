/*
 * Builds the map once, in the first frame, as a closed outline and one dot per place; after that
 * each frame ranks the places, updates their records and laps, and moves the dots. Ranking comes
 * first and so uses the records of the previous frame, while the lap number in the text is already
 * the new one. The order in _ranking drives both the size of the dots and the standings.
 */
#include "waypoints/demos/WaypointMap.h"

#include <algorithm>
#include <charconv>

#include "platform/GameObject.h"
#include "platform/TypeRegistry.h"
#include "platform/World.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "spline/SplineFormer.h"  // the scene's reference to the spline is described by its type
#include "waypoints/WaypointTables.h"
#include "waypoints/WaypointsModule.h"

namespace Curvewright::Demos::Scripts {

void WaypointMap::describe(kb::TypeBuilder<WaypointMap>& t) {
    t.field("_lineMaterial", &WaypointMap::_lineMaterial)
        .field("_dotsMaterial", &WaypointMap::_dotsMaterial)
        .field("_splineFormer", &WaypointMap::_splineFormer)
        .field("_places", &WaypointMap::_places)
        .field("_text", &WaypointMap::_text)
        .field("_player", &WaypointMap::_player);
}

void WaypointMap::onFirstFrame() {
    kb::LineRenderer* line = gameObject().getComponent<kb::LineRenderer>();
    if (!line) line = &gameObject().addComponent<kb::LineRenderer>();
    line->useWorldSpace = false;
    line->setMaterial(kb::Material::copyOf(_lineMaterial));
    _lineRenderer = line;

    // The outline, always closed by repeating the first point; an empty path has none.
    std::vector<kb::Vector3> outline;
    if (const WaypointsModule* path = WaypointTables::of(world()).path(_splineFormer.get())) {
        const auto& waypoints = path->Waypoints();
        outline.reserve(waypoints.size() + 1);
        for (const auto& w : waypoints) outline.push_back(ProjectPoint(w->Position));
        if (!outline.empty()) outline.push_back(outline.front());
    }
    line->setPositions(std::move(outline));

    for (KartPlace& place : _places) {
        const kb::GameObject* kart = place.KartTransform.get();
        // Dots are made only here; a place added later has none, which onFrame allows for.
        kb::GameObject& dot = kb::createPrimitive(world(), kb::PrimitiveType::Sphere);
        dot.setName((kart ? kart->name() : std::string()) + "LR");
        dot.transform().setParent(&transform(), false);
        // Each dot gets its own copy, since setting the color on a shared material would recolor
        // all the dots.
        kb::MaterialPtr material = kb::Material::copyOf(_dotsMaterial);
        material->color = place.Color;
        if (kb::MeshRenderer* renderer = dot.getComponent<kb::MeshRenderer>()) renderer->setMaterial(material);
        place.Material(std::move(material));
        place.Dot(&dot);
    }
    // Room for every place now, so that rank() need not allocate while the list keeps its size.
    _ranking.reserve(_places.size());
}

void WaypointMap::rank() {
    // Ascending by (laps, path distance), stable, then reversed: the leader first and, among equals, the place
    // later in the list first. An insertion sort is stable without the buffer std::stable_sort allocates.
    _ranking.clear();
    for (size_t i = 0; i < _places.size(); ++i) {
        const KartPlace& p = _places[i];
        size_t at = _ranking.size();
        while (at > 0) {
            const KartPlace& q = _places[static_cast<size_t>(_ranking[at - 1])];
            // Places with laps 1, 2, 2 and distances 50, 10, 10 sort to 0, 1, 2 and reverse to 2,
            // 1, 0: laps outweigh distance, and the tie goes to the later place.
            const bool after = q.Laps < p.Laps || (q.Laps == p.Laps && q.Data.PathDistance <= p.Data.PathDistance);
            if (after) break;
            --at;
        }
        _ranking.insert(_ranking.begin() + static_cast<std::ptrdiff_t>(at), static_cast<int>(i));
    }
    std::reverse(_ranking.begin(), _ranking.end());
}

void WaypointMap::writeStandings(int laps) {
    char number[16];
    _standings.assign("Lap: ");
    // to_chars writes no terminator, so the returned end pointer bounds the text; 16 characters
    // hold any 32-bit int.
    _standings.append(number, std::to_chars(number, number + sizeof number, laps).ptr);
    _standings += '\n';
    for (size_t r = 0; r < _ranking.size(); ++r) {
        if (r > 0) _standings += '\n';
        _standings.append(number, std::to_chars(number, number + sizeof number, static_cast<int>(r) + 1).ptr);
        _standings += ':';
        if (const kb::GameObject* kart = _places[static_cast<size_t>(_ranking[r])].KartTransform.get())
            _standings += kart->name();
    }
    if (kb::TextMesh* text = _text.get(); text && text->text != _standings) text->text = _standings;
}

void WaypointMap::onFrame() {
    rank();
    const WaypointsModule* module = WaypointTables::of(world()).path(_splineFormer.get());
    const kb::GameObject* player = _player.get();
    for (size_t i = 0; i < _places.size(); ++i) {
        KartPlace& place = _places[i];
        const kb::GameObject* kart = place.KartTransform.get();
        // A skipped place keeps its old record and laps and is still ranked; with no kart its line
        // in the standings has a number but no name.
        if (!kart || !module) continue;
        module->UpdatePathIntersectionData(kart->transform().position(), place.Data);
        // Add the increment exactly once per update of the record, or laps would be missed or
        // counted twice.
        place.Laps += place.Data.LoopIncrement;
        if (kb::GameObject* dot = place.Dot()) {
            // front() is valid here because rank() has entered one index for each place. The
            // leader's dot is larger, 4 against 3.
            const float scale = _ranking.front() == static_cast<int>(i) ? 4.0f : 3.0f;
            dot->transform().setLocalScale({scale, scale, scale});
            dot->transform().setLocalPosition(ProjectPoint(place.Data.ClosestPoint));
        }
        // The text changes only when the player's object is itself among the places.
        if (player && kart == player) writeStandings(place.Laps);
    }
}

}  // namespace Curvewright::Demos::Scripts
