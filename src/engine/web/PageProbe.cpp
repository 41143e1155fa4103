#include "engine/web/PageProbe.h"

#include <emscripten/emscripten.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/ads/SimulatedAdNetwork.h"
#include "engine/ui/LayoutDump.h"
#include "platform/DriveController.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/render/GraphicsSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/UiRect.h"

namespace kb::engine::web {
namespace {

World* probed = nullptr;
std::string answer;  // the last answer, alive until the next call

nlohmann::json rectJson(const Rect& r) { return {{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}; }

const char* reply(const nlohmann::json& j) {
    answer = j.dump();
    return answer.c_str();
}

}  // namespace

void setProbedWorld(World* world) { probed = world; }

// {"index": N, "name": "...", "frames": F, "timeScale": T (0 while paused), "adClose": {x, y, width, height} or
// null, "car": {"speed": km/h,
// "steer": degrees} or null, "quality": {"preset": "Auto", "auto": "Low", "scale": 0.5} or null}: the close
// button of the full-screen ad on screen, the first car's speed and steering, the graphics preset in use (under
// Auto the preset whose levers it applies, once the renderer has started it) and the 3D render scale.
const char* probeScene() {
    if (!probed) return "null";
    nlohmann::json j = {{"index", probed->activeSceneBuildIndex()},
                        {"name", probed->activeSceneName()},
                        {"frames", probed->time().frameCount()},
                        {"timeScale", probed->time().timeScale()},
                        {"adClose", nullptr},
                        {"car", nullptr},
                        {"quality", nullptr}};
    if (auto* network = probed->service<SimulatedAdNetwork>())
        if (auto shown = network->fullScreenAd()) j["adClose"] = rectJson(shown->closeButton);
    if (auto* drive = probed->findFirst<DriveController>())
        j["car"] = {{"speed", drive->roadSpeed()}, {"steer", drive->steerAngle()}};
    if (auto* settings = probed->service<GraphicsSettings>()) {
        j["quality"] = {
            {"preset", presetName(settings->preset())}, {"auto", nullptr}, {"scale", settings->renderScale()}};
        if (settings->hasAutoState()) j["quality"]["auto"] = presetName(settings->autoPreset());
    }
    return reply(j);
}

// The active buttons and touch controls: [{"name": "...", "rect": {x, y, width, height}}, ...] in drawable pixels
// with the origin at the bottom left (as the game's pointer).
const char* probeButtons() {
    nlohmann::json list = nlohmann::json::array();
    if (!probed) return reply(list);
    std::vector<Component*> targets;
    for (Button* b : probed->findAll<Button>())
        if (b->interactable) targets.push_back(b);
    for (PointerEventTrigger* t : probed->findAll<PointerEventTrigger>()) targets.push_back(t);
    for (Component* c : targets) {
        auto* rect = c->gameObject().getComponent<UiRect>();
        if (rect && c->isActiveAndEnabled())
            list.push_back({{"name", c->gameObject().name()}, {"rect", rectJson(rect->screenRect())}});
    }
    return reply(list);
}

// The layout of the frame on screen (engine/ui/LayoutDump.h), in CSS pixels.
const char* probeLayout() {
    if (!probed) return "null";
    answer = layoutDump(*probed);
    return answer.c_str();
}

// A stored integer of the preference store (0 when never written).
int probeStoredInt(const char* key) {
    auto* store = probed ? probed->service<PreferenceStore>() : nullptr;
    return store && key ? store->getInt(key) : 0;
}

}  // namespace kb::engine::web

extern "C" {
EMSCRIPTEN_KEEPALIVE const char* kb_probe_scene() { return kb::engine::web::probeScene(); }
EMSCRIPTEN_KEEPALIVE const char* kb_probe_buttons() { return kb::engine::web::probeButtons(); }
EMSCRIPTEN_KEEPALIVE const char* kb_layout_dump() { return kb::engine::web::probeLayout(); }
EMSCRIPTEN_KEEPALIVE int kb_probe_stored_int(const char* key) { return kb::engine::web::probeStoredInt(key); }
}
