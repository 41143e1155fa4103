#pragma once
// Restart and skip for a level scene: two-stage loads of this scene and of the next build index.
#include <memory>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/SceneLoad.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Slider.h"

class Load_Levels : public kb::Component {
public:
    kb::Handle<kb::GameObject> loadingScreen;
    kb::Handle<kb::Slider> loadingBar;
    std::shared_ptr<kb::SceneLoad> async;

    void Restart();
    void Skip_it();

    kb::Routine LoadLevelGame(float waitTime);
    kb::Routine LoadLevelAsync();
    kb::Routine Restart_LoadLevelGame(float waitTime);
    kb::Routine Restart_LoadLevelAsync();

    void onFrame() override;
    static void describe(kb::TypeBuilder<Load_Levels>& t);
};
