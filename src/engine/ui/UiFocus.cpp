#include "engine/ui/UiFocus.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/ui/UiSystem.h"
#include "platform/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Slider.h"

namespace kb {
namespace {

bool navigable(const GameObject& g) {
    if (!g.getComponent<UiRect>()) return false;
    if (const Button* b = g.getComponent<Button>(); b && b->isActiveAndEnabled())
        return b->interactable && b->navigable;
    const Slider* s = g.getComponent<Slider>();
    return s && s->isActiveAndEnabled() && s->interactable;
}

Vector2 centre(const GameObject& g) {
    const Rect r = g.getComponent<UiRect>()->screenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

bool inside(const GameObject& g, const GameObject* scope) {
    if (!scope) return true;
    for (const Transform* t = &g.transform(); t; t = t->parent())
        if (&t->gameObject() == scope) return true;
    return false;
}

// The topmost shown modal panel, and the widgets that may take the focus under it (drawing order).
std::vector<GameObject*> candidates(const UiSystem& system, GameObject*& scope) {
    std::vector<GameObject*> all;
    scope = nullptr;
    system.forEachInDrawingOrder([&](GameObject& g) {
        if (const Panel* p = g.getComponent<Panel>(); p && p->modal && p->isActiveAndEnabled()) scope = &g;
        if (navigable(g)) all.push_back(&g);
    });
    std::vector<GameObject*> out;
    for (GameObject* g : all)
        if (inside(*g, scope)) out.push_back(g);
    return out;
}

int rank(const GameObject& g) {
    const Button* b = g.getComponent<Button>();
    return b ? b->focusRank : 0;
}

// The first of a screen: the highest ranked, then the top one, leftmost among those level with it.
GameObject* first(const std::vector<GameObject*>& list) {
    GameObject* best = nullptr;
    Vector2 bc;
    int br = 0;
    for (GameObject* g : list) {
        const Vector2 c = centre(*g);
        const int r = rank(*g);
        const bool higher = !best || r > br;
        const bool before = r == br && (c.y > bc.y + 1.0f || (std::fabs(c.y - bc.y) <= 1.0f && c.x < bc.x));
        if (higher || before) best = g, bc = c, br = r;
    }
    return best;
}

Vector2 heldDirection(const Input& in) {
    Vector2 d;
    // the arrows, the d-pad and the stick; the driving keys (WASD) stay with the car
    const float x = in.controllerAxis("Horizontal"), y = in.controllerAxis("Vertical");
    if (in.key(Key::LeftArrow) || in.padButton(PadButton::DPadLeft) || x < -0.5f) d.x -= 1;
    if (in.key(Key::RightArrow) || in.padButton(PadButton::DPadRight) || x > 0.5f) d.x += 1;
    if (in.key(Key::DownArrow) || in.padButton(PadButton::DPadDown) || y < -0.5f) d.y -= 1;
    if (in.key(Key::UpArrow) || in.padButton(PadButton::DPadUp) || y > 0.5f) d.y += 1;
    if (d.x != 0 && d.y != 0) d.y = 0;  // one axis at a time: sideways wins
    return d;
}

}  // namespace

void UiFocus::update(const UiSystem& system, const Input& in, float dt) {
    if (in.mouseButtonDown(0) || !in.touches().empty()) visible_ = false;
    // a player at the keys or the pad (driving, say) sees the focus from the next frame on, so the first arrow
    // on a new screen moves it; the first press ever only shows it
    const bool keysUsed = !in.navigationHeld() && in.anyPressThisFrame();
    GameObject* scope = nullptr;
    const std::vector<GameObject*> list = candidates(system, scope);
    GameObject* f = focus_.get();
    const bool lost = !f || std::find(list.begin(), list.end(), f) == list.end();
    if (scope != scope_.get() || lost) focus_ = Handle<GameObject>(first(list));
    scope_ = Handle<GameObject>(scope);
    if (in.navigationHeld()) {
        held_ = {};
        return;
    }
    const Vector2 dir = heldDirection(in);
    bool step = false;
    if (dir.x != 0 || dir.y != 0) {
        if (dir.x != held_.x || dir.y != held_.y) {
            step = true;
            repeatIn_ = kRepeatDelay;
        } else if ((repeatIn_ -= dt) <= 0.0f) {
            step = true;
            repeatIn_ = kRepeatInterval;
        }
    }
    held_ = dir;
    if (step) {
        if (visible_) move(system, dir);
        visible_ = focus_.get() != nullptr;
    }
    activate(in);  // a Return in the frame of a step is not lost
    if (keysUsed) visible_ = true;
}

void UiFocus::move(const UiSystem& system, Vector2 dir) {
    GameObject* f = focus_.get();
    if (!f) return;
    if (Slider* s = f->getComponent<Slider>(); s && dir.x != 0) {
        s->setValue(s->value() + (s->maxValue - s->minValue) * 0.05f * dir.x);
        return;
    }
    GameObject* scope = nullptr;
    const Vector2 from = centre(*f);
    const Rect fr = f->getComponent<UiRect>()->screenRect();
    const float ownHalf = dir.x != 0 ? fr.height * 0.5f : fr.width * 0.5f;
    // the focus's edge on the side it moves to, and a candidate's edge that faces it
    auto leading = [&](const Rect& r, bool facing) {
        const bool low = (dir.x < 0 || dir.y < 0) != facing;
        return dir.x != 0 ? (low ? r.x : r.x + r.width) : (low ? r.y : r.y + r.height);
    };
    const float sign = dir.x + dir.y;
    const float edge = leading(fr, false);
    GameObject* best = nullptr;
    bool bestBeyond = false;
    float bestScore = std::numeric_limits<float>::max();
    for (GameObject* g : candidates(system, scope)) {
        if (g == f) continue;
        const Vector2 d = centre(*g) - from;
        const float along = d.x * dir.x + d.y * dir.y;
        if (along <= 1.0f) continue;
        // sideways: the gap between the two across the direction (a wide slider right under a button is
        // straight below it). One that lies wholly beyond the focus's edge comes before one that only reaches
        // past it (a tab above a row is not to the right of a cell of the row).
        const Rect r = g->getComponent<UiRect>()->screenRect();
        const float halfAcross = dir.x != 0 ? r.height * 0.5f : r.width * 0.5f;
        const float across = std::max(0.0f, std::fabs(d.x * dir.y - d.y * dir.x) - halfAcross - ownHalf);
        const bool beyond = (leading(r, true) - edge) * sign >= -1.0f;
        const float score = along + 2.0f * across;
        if ((beyond && !bestBeyond) || (beyond == bestBeyond && score < bestScore))
            bestScore = score, best = g, bestBeyond = beyond;
    }
    if (best) focus_ = Handle<GameObject>(best);
}

void UiFocus::activate(const Input& in) {
    if (!in.keyDown(Key::Return) && !in.padButtonDown(PadButton::A)) return;
    GameObject* f = focus_.get();
    if (!f) return;
    visible_ = true;
    if (Button* b = f->getComponent<Button>()) b->click();
}

}  // namespace kb
