#pragma once
// Checks of the roads a designer draws, run as the scene changes and before a save or a test drive: a road
// that crosses itself on one level (not a bridge over itself), a climb steeper than a car can drive up, a start
// ("StartPoint") that is not on a road and a finish ("Finish") that no road leads to.
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/World.h"
#include "spline/SplineFormer.h"
#include "spline/SplineNode.h"

namespace kb::editor {

struct RoadProblem {
    std::string road;  // the spline object's name (empty for the start and the finish)
    std::string what;  // one line for the designer
    Vector3 at;        // where, in world space
};

struct RoadCheckLimits {
    // Rise over run a car still climbs (60 %, about 31 degrees).
    float maxGrade = 0.6f;
    // A steep stretch that gets this steep (about 76 degrees) is a loop or a wall ride, driven on speed.
    float loopGrade = 4.0f;
    // A road passing over itself this much higher (or lower) is a bridge, not a crossing.
    float clearance = 3.0f;
    // The start stands on the road within this height (the car is dropped onto it).
    float startHeight = 3.0f;
    // The finish lies within this distance of a road, sideways and up or down.
    float finishReach = 15.0f;
};

// The problems of one spline (a road: a spline with lofting groups), in order along it.
std::vector<RoadProblem> checkRoad(const SplineFormer& road, const RoadCheckLimits& limits = {});
// Where the level's start and finish stand: the start on a road's collider, the finish beside a road.
std::vector<RoadProblem> checkStartAndFinish(World& world, const RoadCheckLimits& limits = {});
// Of every road of the scene, then the start and the finish.
std::vector<RoadProblem> checkRoads(World& world, const RoadCheckLimits& limits = {});
// The slope of the road at a node, rise over run in per cent: along the road's direction there (positive
// uphill in the road's direction), and the steepest stretch of the segments on either side of it.
struct NodeSlope {
    float here = 0.0f;
    float steepest = 0.0f;
};
NodeSlope slopeAround(SplineNode& node);

// The first problem as a line ("road \"Road\": ... at (x, y, z)"), and how many more there are.
std::string describe(const std::vector<RoadProblem>& problems);

}  // namespace kb::editor
