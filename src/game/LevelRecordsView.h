#pragma once
// On the level choice: each level's best time and stars with the car class of the selected car.
#include <vector>

#include "platform/Component.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class LevelRecordsView : public kb::Component {
public:
    int firstBuildIndex = 9;
    // One label per level, from firstBuildIndex on; three star images per level, in the same order.
    std::vector<kb::Handle<kb::Text>> bestLabels;
    std::vector<kb::Handle<kb::Image>> starImages;

    void onFirstFrame() override;
    static void describe(kb::TypeBuilder<LevelRecordsView>& t);
};
