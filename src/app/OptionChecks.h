#pragma once
// Checks of command-line numbers that the option parser's own checks let through (NaN and infinity pass a
// "positive number" check).
#include <CLI/CLI.hpp>

namespace kb::app {

// The longest game time one frame may take, in seconds.
inline constexpr double kMaxFrameTime = 1.0;

// A frame time: a finite number of seconds above 0 and at most kMaxFrameTime.
CLI::Validator frameTimeCheck();

}  // namespace kb::app
