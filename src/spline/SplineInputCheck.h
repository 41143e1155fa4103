#pragma once
// A spline read from a file, checked before its results are taken as meaningful: tools that load splines from
// outside (the command-line tools) call it after the spline's first frame, for what only the built spline shows
// (where its nodes lie). What the file itself may not say (a node listed twice, a count out of range) is a scene
// rule (SplineSceneRules.cpp), checked by every mode that loads the file.
#include <string>
#include <vector>

class SplineFormer;

// Node coordinates beyond this (in world units) make lengths and samples meaningless in single precision.
inline constexpr float kMaxSplineCoordinate = 1e6f;
// More copies than this cannot be lofted (16-bit indices); the lofting caps the count per segment mesh.
inline constexpr int kMaxSplineSegments = 65535;

struct SplineInputProblems {
    std::vector<std::string> errors;  // the results would be nonsense
};

SplineInputProblems checkSplineInput(const SplineFormer& spline);
