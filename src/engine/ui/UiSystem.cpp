/*
 * Lays out the canvases and routes presses to their widgets. An update runs the layout first,
 * because hit tests read the rectangles it leaves, then feeds the mouse (as pointer -1) and the
 * touches through press, move and release, and updates the focus last. press records which objects
 * will handle the later events, so these go to what was pressed and not to what lies under the
 * finger by then. Drawing visits parents before children, and hit testing goes the opposite way,
 * so the topmost widget wins.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEventTrigger.h"
#include "platform/ui/Slider.h"

namespace kb {

// ---------------------------------------------------------------- layout

namespace {
// The layout runs every frame over every widget: look components up by their registered type, which is a pointer
// comparison, instead of a dynamic_cast across libraries (a string comparison per component).
template <class T>
T* exactly(const GameObject& g) {
    static const ComponentType* const type = &ComponentType::of<T>();
    for (const auto& c : g.components())
        if (&c->type() == type && c->isAlive()) return static_cast<T*>(c.get());
    return nullptr;
}
}  // namespace

// `area` is in drawable pixels. A null `touch` means no touch screen: both minimum sizes become 0
// and no TouchRect replaces a widget's own place.
void UiLayout::layoutCanvas(Canvas& canvas, const Rect& area, const TouchSizes* touch, float pixelsPerPoint) {
    const Vector2 screen{area.width, area.height};
    const float s = touch ? canvas.touchScaleFactorFor(screen) : canvas.scaleFactorFor(screen);
    canvas.scale_ = s;
    canvas.size_ = {screen.x / s, screen.y / s};
    // Points to pixels to canvas units: a control of 44 points at 3 pixels per point and scale 2
    // must be at least 44 * 3 / 2 = 66 units.
    canvas.minControl_ = touch && s > 0 ? touch->control * pixelsPerPoint / s : 0.0f;
    canvas.minFont_ = touch && s > 0 ? touch->text * pixelsPerPoint / s : 0.0f;
    Transform& t = canvas.transform();
    const Vector3 center{area.x + screen.x * 0.5f, area.y + screen.y * 0.5f, 0.0f};
    // Written only on a difference, so a canvas that stays put leaves its transform alone.
    if (t.position() != center) t.setPosition(center);
    if (t.rotation() != Quaternion::identity()) t.setRotation(Quaternion::identity());
    if (t.localScale() != Vector3(s, s, 1.0f)) t.setLocalScale({s, s, 1.0f});
    const Fit fit{canvas.minControl_, touch != nullptr, touch && screen.y > screen.x};
    // The canvas's origin is the middle of the area, hence a root rect that starts at minus half
    // the size.
    layoutChildren(t, Rect{-canvas.size_.x * 0.5f, -canvas.size_.y * 0.5f, canvas.size_.x, canvas.size_.y}, fit);
}

namespace {
// What a finger presses: it grows to the touch screen's smallest control.
bool isControl(const GameObject& g) {
    if (exactly<Button>(g) || exactly<PointerEventTrigger>(g)) return true;
    const Slider* s = exactly<Slider>(g);
    return s && s->interactable;
}

// The object's place for a touch screen of this shape, if it has one.
TouchRect* touchRectOf(const GameObject& g, bool upright) {
    static const ComponentType* const type = &ComponentType::of<TouchRect>();
    for (const auto& c : g.components())
        if (&c->type() == type && c->isAlive() && static_cast<TouchRect*>(c.get())->upright == upright)
            return static_cast<TouchRect*>(c.get());
    return nullptr;
}

// `size` grown to `least` on each axis about the rect's centre; `at` (the pivot's place in the parent) moves so
// that a rect designed inside `parent` stays inside where it fits (one designed beside its parent stays there).
void grow(Vector2& size, Vector2& at, Vector2 pivot, float least, const Rect& parent) {
    const Vector2 grown{std::max(size.x, least), std::max(size.y, least)};
    if (grown == size) return;
    const auto keepInside = [](float& pos, float designedLow, float designedExtent, float extent, float pivot,
                               float from, float span) {
        // The small tolerance lets a rect flush with the parent's edge count as inside despite
        // rounding.
        const bool wasInside = designedLow >= from - 0.01f && designedLow + designedExtent <= from + span + 0.01f;
        if (!wasInside || extent > span) return;
        const float low = pos - extent * pivot;
        pos += std::max(0.0f, from - low) - std::max(0.0f, low + extent - (from + span));
    };
    const Vector2 designedLow{at.x - size.x * pivot.x, at.y - size.y * pivot.y};
    // Moves the pivot so that the centre stays put: with pivot 0 and a growth of 24 it goes back
    // by 12, with pivot 0.5 not at all.
    at += Vector2{(grown.x - size.x) * (pivot.x - 0.5f), (grown.y - size.y) * (pivot.y - 0.5f)};
    keepInside(at.x, designedLow.x, size.x, grown.x, pivot.x, parent.x, parent.width);
    keepInside(at.y, designedLow.y, size.y, grown.y, pivot.y, parent.y, parent.height);
    size = grown;
}
}  // namespace

void UiLayout::layoutChildren(Transform& parent, const Rect& parentRect, const Fit& fit) {
    for (Transform* child : parent.children()) {
        GameObject& g = child->gameObject();
        if (exactly<Canvas>(g)) continue;  // a nested canvas lays itself out
        // An object without a UiRect passes on this empty rect, so its children are anchored to a
        // single point, its origin.
        Rect rect{0, 0, 0, 0};
        if (UiRect* r = exactly<UiRect>(g)) {
            place(*r, parentRect, fit.minControl > 0 && isControl(g) ? fit.minControl : 0.0f,
                  fit.touch ? touchRectOf(g, fit.upright) : nullptr);
            rect = r->rect_;
        }
        if (child->childCount() > 0) layoutChildren(*child, rect, fit);
    }
}

// Works in the parent's local units, from anchors to a designed place and then to the grown one.
// The fields that remember the last placement let the next layout tell its own moves from those
// made by code.
void UiLayout::place(UiRect& r, const Rect& pr, float minControl, TouchRect* instead) {
    Transform& t = r.transform();
    const Vector3 lp = t.localPosition();
    const Vector2 anchorMin = instead ? instead->anchorMin : r.anchorMin;
    const Vector2 anchorMax = instead ? instead->anchorMax : r.anchorMax;
    const Vector2 pivot = instead ? instead->pivot : r.pivot;
    // A reference, because a move made by code is written back below into whichever place is in
    // use.
    Vector2& anchored = instead ? instead->anchoredPosition : r.anchoredPosition;
    const Vector2 aMin{pr.x + anchorMin.x * pr.width, pr.y + anchorMin.y * pr.height};
    const Vector2 aMax{pr.x + anchorMax.x * pr.width, pr.y + anchorMax.y * pr.height};
    const Vector2 span = aMax - aMin;
    // Anchors set apart make the size follow the parent: in a parent 200 wide, anchors 0 and 1
    // with a sizeDelta of -20 give 180. Anchors that meet leave just sizeDelta.
    Vector2 size = span + (instead ? instead->sizeDelta : r.sizeDelta);
    const Vector2 anchorAt{aMin.x + span.x * pivot.x, aMin.y + span.y * pivot.y};
    // Code moved (or re-parented) the transform since the last layout: keep where it put it. A change between
    // the two places (the screen turned) is the layout's own move.
    const bool turned = r.placedBy_ != instead;
    // The transform holds the grown place, so the growth's shift is taken off to get the designed
    // one. With anchorAt 0 and a shift of 12, code that sets 50 stores 38, and the same shift
    // brings it back to 50; otherwise the widget would drift.
    if (r.hasPlaced_ && !turned && (lp.x != r.placed_.x || lp.y != r.placed_.y))
        anchored = Vector2(lp.x, lp.y) - anchorAt - r.grownBy_;
    r.placedBy_ = instead;
    const Vector2 designedAt = anchorAt + anchored;
    r.designSize_ = size;
    Vector2 pivotAt = designedAt;
    if (minControl > 0) grow(size, pivotAt, pivot, minControl, pr);
    r.grownBy_ = pivotAt - designedAt;
    // The rect is relative to the pivot: a width of 100 with pivot 0.25 runs from -25 to 75.
    r.rect_ = Rect{-size.x * pivot.x, -size.y * pivot.y, size.x, size.y};
    if (lp.x != pivotAt.x || lp.y != pivotAt.y) t.setLocalPosition({pivotAt.x, pivotAt.y, lp.z});
    // The next layout compares the transform with this exact value, so it must be what was just
    // written there.
    r.placed_ = pivotAt;
    r.hasPlaced_ = true;
}

// ---------------------------------------------------------------- system

namespace {
// One object serves both as a system of the world and as the service that UiSystem::of finds.
void installUi(World& world) {
    auto system = std::make_shared<UiSystem>(world);
    world.addSystem(system);
    world.setService<UiSystem>(system);
}

// Casts here, unlike `exactly`, so derived graphics count. Buttons and sliders catch presses even
// when not interactable, which keeps a press from reaching what lies behind them.
bool catchesPresses(const GameObject& g) {
    for (const auto& c : g.components()) {
        if (!c->isAlive() || !c->enabled()) continue;
        if (auto* gr = dynamic_cast<const Graphic*>(c.get()); gr && gr->raycastTarget) return true;
        if (dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Slider*>(c.get())) return true;
    }
    return false;
}

// Searches children before their parent and the last child first, the reverse of drawing. The
// parent's rect does not limit the search, so a child that sticks out of it can still be hit.
GameObject* hitIn(Transform& t, Vector2 p) {
    GameObject& g = t.gameObject();
    if (!g.activeInHierarchy()) return nullptr;
    const auto& kids = t.children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if (!(*it)->gameObject().getComponent<Canvas>())
            if (GameObject* hit = hitIn(**it, p)) return hit;
    UiRect* r = g.getComponent<UiRect>();
    if (r && r->enabled() && catchesPresses(g) && r->containsScreenPoint(p)) return &g;
    return nullptr;
}

// The pressed object or its nearest ancestor with an active component of type H.
template <class H>
GameObject* handlerFor(GameObject* g) {
    for (Transform* t = g ? &g->transform() : nullptr; t; t = t->parent()) {
        for (const auto& c : t->gameObject().components())
            if (c->isAlive() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return &t->gameObject();
    }
    return nullptr;
}

template <class H, class F>
void deliver(const Handle<GameObject>& target, F&& fn) {
    GameObject* g = target.get();
    if (!g || !g->activeInHierarchy()) return;
    // Handles are collected before any call, since a handler may add or destroy components; each
    // is checked again just before its turn.
    std::vector<Handle<Component>> receivers;
    for (const auto& c : g->components())
        if (c->isAlive() && dynamic_cast<H*>(c.get())) receivers.emplace_back(c.get());
    for (auto& h : receivers)
        if (Component* c = h.get(); c && c->isActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
}

// An inactive object drops its whole branch, and nested canvases are left to their own place in
// the sorted list.
void visitDrawing(Transform& t, const std::function<void(GameObject&)>& fn) {
    GameObject& g = t.gameObject();
    if (!g.activeInHierarchy()) return;
    fn(g);
    for (Transform* c : t.children())
        if (!c->gameObject().getComponent<Canvas>()) visitDrawing(*c, fn);
}
}  // namespace

UiSystem* UiSystem::of(const World& world) { return world.service<UiSystem>(); }

void UiSystem::addCanvas(Canvas& c) {
    // A canvas registered twice would be laid out and visited twice.
    for (auto& h : canvases_)
        if (h.get() == &c) return;
    canvases_.emplace_back(&c);
}

void UiSystem::removeCanvas(const Canvas& c) {
    // Also clears out handles whose canvas no longer exists.
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                   [&](const Handle<Canvas>& h) { return !h || h.get() == &c; }),
                    canvases_.end());
}

std::vector<Canvas*> UiSystem::canvases() const {
    std::vector<Canvas*> out;
    for (const auto& h : canvases_)
        if (Canvas* c = h.get(); c && c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so canvases of equal order keep the order in which they were added.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void UiSystem::layout() {
    for (Canvas* c : canvases()) layout(*c);
}

void UiSystem::layout(Canvas& canvas) const {
    const Input& in = world_.input();
    UiLayout::layoutCanvas(canvas, safeRect(), in.touchScreen() ? &touchSizes : nullptr, in.pixelsPerPoint());
}

// The insets are in points and y runs up, so the bottom inset becomes y. At 3 pixels per point on
// a screen 2400 high, insets of 40 at the top and 20 at the bottom give y 60 and height 2220.
// Insets that leave no room are ignored.
Rect UiSystem::safeRect() const {
    const Vector2 screen = world_.input().screenSize();
    const float k = world_.input().pixelsPerPoint();
    const float left = safeArea_.left * k, right = safeArea_.right * k, top = safeArea_.top * k,
                bottom = safeArea_.bottom * k;
    if (left + right >= screen.x || top + bottom >= screen.y) return {0, 0, screen.x, screen.y};
    return {left, bottom, screen.x - left - right, screen.y - top - bottom};
}

GameObject* UiSystem::hitTest(Vector2 p) const {
    const auto list = canvases();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (GameObject* hit = hitIn((*it)->transform(), p)) return hit;
    return nullptr;
}

void UiSystem::forEachInDrawingOrder(const std::function<void(GameObject&)>& fn) const {
    for (Canvas* c : canvases()) visitDrawing(c->transform(), fn);
}

UiSystem::Pointer* UiSystem::find(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

void UiSystem::update() {
    layout();
    if (!world_.isPlaying()) {
        // Presses under way are dropped without any up, end-drag or click event.
        pointers_.clear();
        focus_.clear();
        return;
    }
    const Input& in = world_.input();
    const Vector2 mouse = in.pointerPosition();
    // While fingers are down the mouse starts no press: a window's left button also plays finger 0, and one
    // click must not press a widget twice.
    if (in.mouseButtonDown(0) && in.touches().empty()) press(-1, mouse);
    // Also runs in the frame of the button's release, so the last stretch of a drag is delivered
    // before it ends. Without a recorded press it does nothing.
    if (in.mouseButton(0) || in.mouseButtonUp(0)) move(-1, mouse);
    if (in.mouseButtonUp(0)) release(-1, mouse);
    for (const Touch& t : in.touches()) {
        switch (t.phase) {
            case TouchPhase::Began: press(t.fingerId, t.position); break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary: move(t.fingerId, t.position); break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                if (!find(t.fingerId)) press(t.fingerId, t.position);  // a tap within one frame
                // Only move checks the drag threshold, so a finger that travels far and lifts
                // within one frame still ends as a drag, not a click.
                move(t.fingerId, t.position);
                release(t.fingerId, t.position);
                break;
        }
    }
    // By frames of the nominal length: the pause menu navigates while game time stands still.
    focus_.update(*this, in, world_.fixedFrameTime());
}

void UiSystem::press(int id, Vector2 position) {
    if (find(id)) release(id, position);  // a release we never saw
    Pointer p;
    p.id = id;
    p.pressPosition = p.lastPosition = position;
    // One hit, but separate searches up the tree: a button inside a draggable list can take the
    // click while the list takes the drag.
    GameObject* hit = hitTest(position);
    p.downTarget = handlerFor<PointerDownHandler>(hit);
    p.upTarget = handlerFor<PointerUpHandler>(hit);
    p.dragTarget = handlerFor<DragHandler>(hit);
    p.clickTarget = handlerFor<PointerClickHandler>(hit);
    // Recorded before the handlers run, so one that calls back into the system finds the pointer
    // already there.
    pointers_.push_back(p);
    const PointerEvent e{id, position, {0, 0}, position};
    deliver<PointerDownHandler>(p.downTarget, [&](PointerDownHandler& h) { h.onPointerDown(e); });
}

void UiSystem::move(int id, Vector2 position) {
    Pointer* p = find(id);
    if (!p || position == p->lastPosition) return;
    const PointerEvent e{id, position, position - p->lastPosition, p->pressPosition};
    p->lastPosition = position;
    // Measured from the press and not from the last position, so slow steps add up. Once begun, a
    // drag lasts until the release, even if the pointer comes back.
    if (!p->dragging && p->dragTarget && Vector2::distance(position, p->pressPosition) >= dragThreshold)
        p->dragging = true;
    if (p->dragging) {
        const Handle<GameObject> target = p->dragTarget;  // the handler may press or release pointers
        deliver<DragHandler>(target, [&](DragHandler& h) { h.onDrag(e); });
    }
}

void UiSystem::release(int id, Vector2 position) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(), [&](const Pointer& p) { return p.id == id; });
    if (it == pointers_.end()) return;
    // Copied and erased before any handler runs, so a nested release of the same pointer finds
    // nothing and no event is sent twice.
    const Pointer p = *it;
    pointers_.erase(it);
    const PointerEvent e{id, position, position - p.lastPosition, p.pressPosition};
    deliver<PointerUpHandler>(p.upTarget, [&](PointerUpHandler& h) { h.onPointerUp(e); });
    // A drag never ends in a click, so dragging a list does not press the button it started on.
    if (p.dragging) {
        deliver<DragHandler>(p.dragTarget, [&](DragHandler& h) { h.onEndDrag(e); });
    } else if (p.clickTarget && handlerFor<PointerClickHandler>(hitTest(position)) == p.clickTarget.get()) {
        // Reached only if the release lies over the same click target as the press; sliding off a
        // button before letting go cancels the click.
        deliver<PointerClickHandler>(p.clickTarget, [&](PointerClickHandler& h) { h.onPointerClick(e); });
    }
}

KB_REGISTER_WORLD_SETUP(installUi)
}  // namespace kb
