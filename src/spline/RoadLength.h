#pragma once
// The length of a world's roads along their curves (metres): what a player's track's targets and the level
// choice's list go by. Sampled 16 points per segment; 0 while a spline has not laid out its nodes yet.
#include "platform/World.h"

float RoadLength(kb::World& world);
