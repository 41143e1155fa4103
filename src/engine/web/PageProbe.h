#pragma once
// What the page's tests read of the running game, through exported functions (Module.ccall): the scene, the
// buttons on screen, the layout and stored integers (the page's Back reads the first two to tell the home garage).
// Read-only: the tests act on the game by touch, as a player does.
#include "platform/World.h"

namespace kb::engine::web {

void setProbedWorld(World* world);

// The answers of the exported kb_probe_scene, kb_probe_buttons, kb_layout_dump and kb_probe_stored_int (JSON texts that
// stay valid until the next call).
const char* probeScene();
const char* probeButtons();
const char* probeLayout();
int probeStoredInt(const char* key);

}  // namespace kb::engine::web
