/*
 * Stores the marker's own value under ProgressKeys::Level on its first frame.
 */
#include "game/LevelMarkers.h"

#include "platform/World.h"
#include "progress/ProgressKeys.h"

void LevelMarker::onFirstFrame() { ProgressKeys::store(world()).setInt(ProgressKeys::Level, markerValue()); }
