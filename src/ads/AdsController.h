#pragma once
// The process-wide ads controller. Its class holds the two ad flags that the game raises.
#include <cstdint>

#include "platform/Component.h"

class AdsController : public kb::Component {
public:
    // 1 asks for an interstitial as soon as one is loaded (reset to 0 when shown); other values ask for nothing.
    static inline std::int32_t adcounter = 0;
    // 1 asks for the banner to be shown, 0 for it to be hidden; other values ask for nothing.
    static inline std::int32_t banner_hide = 0;
};
