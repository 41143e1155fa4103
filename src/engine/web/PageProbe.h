#pragma once
// What the page's tests read of the running game, through exported functions (Module.ccall): the scene, the
// buttons on screen and stored integers. Read-only: the tests act on the game by touch, as a player does.
#include "platform/World.h"

namespace kb::engine::web {

void setProbedWorld(World* world);

}  // namespace kb::engine::web
