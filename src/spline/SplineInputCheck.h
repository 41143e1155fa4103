#pragma once
// A spline read from a file, checked before its results are taken as meaningful: tools that load splines from
// outside (the command-line tools) call it after the spline's first frame. The spline itself repairs what its
// rules repair and reports nothing; this says what would otherwise pass in silence.
#include <string>
#include <vector>

class SplineFormer;

// Node coordinates beyond this (in world units) make lengths and samples meaningless in single precision.
inline constexpr float kMaxSplineCoordinate = 1e6f;
// More copies than this cannot be lofted (16-bit indices); the lofting caps the count per segment mesh.
inline constexpr int kMaxSplineSegments = 65535;

struct SplineInputProblems {
    std::vector<std::string> errors;    // the results would be nonsense
    std::vector<std::string> warnings;  // repaired by the spline's own rules
};

SplineInputProblems checkSplineInput(const SplineFormer& spline);
