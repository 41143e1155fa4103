#pragma once
// The renderer of headless worlds: draws nothing, counts what the scene pass would draw (RenderStats) and keeps
// the guide and interface requests of each frame for tests to read.
#include <memory>

#include "platform/World.h"
#include "platform/render/RenderService.h"

namespace kb::render {

class NullRenderer final : public RenderService {
public:
    std::string_view backendName() const override { return "null"; }
    void renderScene(World& world) override;
    long long scenePasses() const { return scenePasses_; }

private:
    long long scenePasses_ = 0;
};

// Puts a fresh null renderer into the world (taking over the requests of the frame being built).
std::shared_ptr<NullRenderer> installNullRenderer(World& world);

}  // namespace kb::render
