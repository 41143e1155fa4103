#pragma once
// The level choice screen: hides the lock images of the levels reached, and loads the chosen level.
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/GameObject.h"
#include "platform/SceneLoad.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Slider.h"

class level_selection : public kb::Component {
public:
    kb::Handle<kb::GameObject> loadingScreen;
    kb::Handle<kb::Slider> loadingBar;
    std::shared_ptr<kb::SceneLoad> async;
    // Entry i is hidden once the stored level number reaches i.
    std::vector<kb::Handle<kb::GameObject>> Lock_imgs;

    // Bound to each level button with that level's scene build index.
    void Select_Level(int Level_index);

    void onFirstFrame() override;
    void onFrame() override;
    static void describe(kb::TypeBuilder<level_selection>& t);
};
