/*
 * Swaps the main camera's field of view around culling; each render restores the value from the
 * first frame, overwriting changes made since.
 */
#include "vehicle/cullFixer.h"

#include "platform/World.h"
#include "platform/render/Camera.h"

using namespace kb;

void cullFixer::onFirstFrame() {
    if (Camera* main = Camera::main(world())) originalValue = main->fieldOfView;
}

void cullFixer::onBeforeCull() {
    if (Camera* main = Camera::main(world())) main->fieldOfView = kCullFieldOfView;
}

void cullFixer::onBeforeRender() {
    if (Camera* main = Camera::main(world())) main->fieldOfView = originalValue;
}
