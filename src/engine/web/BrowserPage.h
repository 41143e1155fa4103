#pragma once
// The game in a browser page: the page's canvas is the window, the browser's animation frames run the frame
// loop (the same frame order as the desktop's loop, one frame per animation frame, no thread and no blocking
// wait), and the data folder is kept in the browser's IndexedDB.
#include <memory>

#include "engine/window/Window.h"
#include "platform/World.h"

namespace kb::engine::web {

// Opens the window at the canvas's size on the page and hands the world to the animation frames. Returns at
// once: 0, or the code of runWindowed when the window cannot open. The world then lives as long as the page.
int runInPage(std::unique_ptr<World> world, WindowOptions options);

// After each committed write of the world's preference store, the data folder is copied to IndexedDB (by the
// page's kbPersistData, which shows a notice when the browser refuses).
void persistDataAfterWrites(World& world);

}  // namespace kb::engine::web
