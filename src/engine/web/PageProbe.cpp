#include "engine/web/PageProbe.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/ads/SimulatedAdNetwork.h"
#include "platform/DriveController.h"
#include "platform/GameObject.h"
#include "platform/PreferenceStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/UiRect.h"

namespace kb::engine::web {
namespace {

World* probed = nullptr;
std::string answer;  // the last answer, alive until the next call

std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string number(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

std::string rectJson(const Rect& r) {
    return "{\"x\": " + number(r.x) + ", \"y\": " + number(r.y) + ", \"width\": " + number(r.width) +
           ", \"height\": " + number(r.height) + "}";
}

}  // namespace

void setProbedWorld(World* world) { probed = world; }

}  // namespace kb::engine::web

using kb::engine::web::answer;
using kb::engine::web::probed;

extern "C" {

// {"index": N, "name": "...", "frames": F, "adClose": {x, y, width, height} or null, "car": {"speed": km/h,
// "steer": degrees} or null}: the close button of the full-screen ad on screen, the first car's speed and steering.
EMSCRIPTEN_KEEPALIVE const char* kb_probe_scene() {
    if (!probed) return "null";
    std::string ad = "null";
    if (auto* network = probed->service<kb::engine::SimulatedAdNetwork>())
        if (auto shown = network->fullScreenAd()) ad = kb::engine::web::rectJson(shown->closeButton);
    std::string car = "null";
    if (auto* drive = probed->findFirst<kb::DriveController>())
        car = "{\"speed\": " + kb::engine::web::number(drive->roadSpeed()) +
              ", \"steer\": " + kb::engine::web::number(drive->steerAngle()) + "}";
    answer = "{\"index\": " + std::to_string(probed->activeSceneBuildIndex()) +
             ", \"name\": " + kb::engine::web::jsonText(probed->activeSceneName()) +
             ", \"frames\": " + std::to_string(probed->time().frameCount()) + ", \"adClose\": " + ad +
             ", \"car\": " + car + "}";
    return answer.c_str();
}

// The active buttons and touch controls: [{"name": "...", "rect": {x, y, width, height}}, ...] in drawable pixels
// with the origin at the bottom left (as the game's pointer).
EMSCRIPTEN_KEEPALIVE const char* kb_probe_buttons() {
    if (!probed) return "[]";
    answer = "[";
    std::vector<kb::Component*> targets;
    for (kb::Button* b : probed->findAll<kb::Button>())
        if (b->interactable) targets.push_back(b);
    for (kb::PointerEventTrigger* t : probed->findAll<kb::PointerEventTrigger>()) targets.push_back(t);
    for (kb::Component* b : targets) {
        kb::GameObject& g = b->gameObject();
        auto* rect = g.getComponent<kb::UiRect>();
        if (!rect || !b->isActiveAndEnabled()) continue;
        const kb::Rect r = rect->screenRect();
        if (answer.size() > 1) answer += ", ";
        answer +=
            "{\"name\": " + kb::engine::web::jsonText(g.name()) + ", \"rect\": " + kb::engine::web::rectJson(r) + "}";
    }
    answer += "]";
    return answer.c_str();
}

// A stored integer of the preference store (0 when never written).
EMSCRIPTEN_KEEPALIVE int kb_probe_stored_int(const char* key) {
    auto* store = probed ? probed->service<kb::PreferenceStore>() : nullptr;
    return store && key ? store->getInt(key) : 0;
}
}
