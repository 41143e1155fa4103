#pragma once
// Scenes for the path-following components: a spline object (named "Road" unless told otherwise) with straight
// child nodes and its waypoints module, written as a scene file; tests then give the module an exact path.
#include <sstream>
#include <string>

#include "platform/GameObject.h"
#include "spline/SplineFormer.h"
#include "tests/support/TestWorld.h"
#include "tests/waypoints/PathFixtures.h"

namespace pathtest {

struct RoadSpec {
    std::string id = "road";
    std::string name = "Road";
    bool loop = false;
    bool waypointsEnabled = true;
    int waypointsNumber = 10;
    int nodes = 3;  // along +z, 10 apart
};

inline std::string roadObjects(const RoadSpec& r) {
    std::ostringstream o;
    o << "{\"id\": \"" << r.id << "\", \"name\": \"" << r.name << "\", \"components\": [{\"type\": \"SplineFormer\", "
      << "\"Loop\": " << (r.loop ? "true" : "false")
      << ", \"WaypointsModule\": {\"Enabled\": " << (r.waypointsEnabled ? "true" : "false")
      << ", \"WaypointsNumber\": " << r.waypointsNumber << "}, \"Nodes\": [";
    for (int i = 0; i < r.nodes; ++i)
        o << (i ? ", " : "") << "{\"ref\": \"" << r.id << "n" << i << "\", \"component\": \"SplineNode\"}";
    o << "]}]}";
    for (int i = 0; i < r.nodes; ++i)
        o << ",\n{\"id\": \"" << r.id << "n" << i << "\", \"name\": \"" << r.id << "node" << i << "\", \"parent\": \""
          << r.id << "\", \"position\": [0, 0, " << 10 * i << "], \"components\": [{\"type\": \"SplineNode\", "
          << "\"SplineFormer\": {\"ref\": \"" << r.id << "\", \"component\": \"SplineFormer\"}}]}";
    return o.str();
}

// The objects of a scene file, joined into one.
inline std::string scene(const std::string& objects) { return "{\"objects\": [\n" + objects + "\n]}"; }

// The spline of the object named `name`, after the first frame has built it.
inline SplineFormer& spline(kb::test::TestWorld& w, const std::string& name = "Road") {
    return w.component<SplineFormer>(name);
}

}  // namespace pathtest
