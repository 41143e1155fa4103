#pragma once
// Lets the main camera cull with a very wide field of view while it renders with the one it had at start.
#include "platform/Component.h"
#include "platform/TypeRegistry.h"

class cullFixer : public kb::Component {
public:
    float originalValue = 60.0f;  // the main camera's field of view at start, degrees

    static constexpr float kCullFieldOfView = 179.0f;

    void onFirstFrame() override;
    void onBeforeCull() override;
    void onBeforeRender() override;
    static void describe(kb::TypeBuilder<cullFixer>& t) { t.field("originalValue", &cullFixer::originalValue); }
};
