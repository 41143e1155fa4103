/*
 * Replays input events written in JSON, each on an exact frame. Parsing checks every event
 * strictly and throws an error naming the file and the event, then sorts the events into two
 * lists: those tied to a frame of the run and those tied to a frame of a given scene. For each
 * frame, feed finds the matching events in both lists by binary search and hands them to the
 * window events or straight to the input. It keeps no playback position, so the caller supplies
 * the frame and, for scene events, the clock from clockOf.
 */
#include "engine/core/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/JsonFile.h"
#include "platform/FieldCodec.h"

namespace kb::engine {
namespace {
// Every whole number up to here is exact in a JSON number (a double).
constexpr double kMaxFrame = 9007199254740992.0;
}  // namespace

ScriptedInput ScriptedInput::fromFile(const std::filesystem::path& file) {
    return parse(parseJsonFile(file, InputKind::ScriptedInput), file.string());
}

ScriptedInput ScriptedInput::fromText(std::string_view json, const std::string& name) {
    return parse(parseJsonText(json, name), name);
}

namespace {
// The fields of one event, read with errors that name the file and the event.
struct EventFields {
    // These are references to readEvent's arguments, so the struct must not outlive that call.
    const Value& v;
    const std::string& name;
    const std::string& path;

    // Never returns, which is why the readers below can use a pointer right after the check that
    // calls it.
    [[noreturn]] void fail(const std::string& what) const { throw SceneFileError(name, path, what); }
    double number(const char* key) const {
        const Value* n = v.find(key);
        if (!n || !n->isNumber()) fail(std::string("expected a number \"") + key + "\"");
        return n->asNumber();
    }
    // Frame numbers and ids are whole numbers of a range the run can use; anything else is a typo, and
    // converting it would be undefined.
    long long whole(const char* key, double lowest, double highest) const {
        const double d = number(key);
        // Written as a negated range so that NaN, for which every comparison is false, is refused
        // too. With a range from 1, both 0 and 2.5 fail, the latter because its floor is 2.
        if (!(d >= lowest && d <= highest) || d != std::floor(d))
            fail(std::string("\"") + key + "\" must be a whole number from " +
                 std::to_string(static_cast<long long>(lowest)) + " to " +
                 std::to_string(static_cast<long long>(highest)));
        return static_cast<long long>(d);
    }
    int id(const char* key) const {
        return static_cast<int>(whole(key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }
    // Positions and axis values become floats: a value beyond their range would be infinite.
    float single(double d, const std::string& what) const {
        // The limit is tested while the value is still a double: 1e39 is finite here but beyond
        // the range of a float.
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
            fail(what + " is not finite in single precision");
        return static_cast<float>(d);
    }
    bool flag(const char* key) const {
        const Value* b = v.find(key);
        if (!b || !b->isBool()) fail(std::string("expected true or false for \"") + key + "\"");
        return b->asBool();
    }
    Vector2 pointer(const Value& p) const {
        // The size is checked before the elements are read, so a short array gives an error and no
        // access past its end.
        if (!p.isArray() || p.size() != 2 || !p.asArray()[0].isNumber() || !p.asArray()[1].isNumber())
            fail("\"pointer\" must be [x, y]");
        const double x = p.asArray()[0].asNumber(), y = p.asArray()[1].asNumber();
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > std::numeric_limits<float>::max() ||
            std::fabs(y) > std::numeric_limits<float>::max())
            fail("\"pointer\" must be [x, y] with finite single-precision numbers");
        return {static_cast<float>(x), static_cast<float>(y)};
    }
    std::string phase() const {
        const Value* ph = v.find("phase");
        if (!ph || !ph->isString() ||
            (ph->asString() != "began" && ph->asString() != "moved" && ph->asString() != "ended"))
            fail("\"phase\" must be \"began\", \"moved\" or \"ended\"");
        return ph->asString();
    }
};
}  // namespace

namespace {

// Each kind of event by the field that names it, with the fields it may carry besides "frame" and "scene": a
// field of another kind, or none, was taken silently (a typo did nothing, two kinds in one event did one).
struct EventShape {
    // The field whose presence decides the kind, and whose value says which key, button, id,
    // position or axis is meant.
    const char* kind;
    // These fields are allowed, not required; readEvent's own reads fail when one is missing.
    std::vector<const char*> fields;
};
const std::vector<EventShape>& eventShapes() {
    static const std::vector<EventShape> shapes = {
        {"key", {"down"}},   {"pad", {"down"}}, {"mouse", {"down"}}, {"pointer", {}}, {"touch", {"phase", "x", "y"}},
        {"axis", {"value"}},
    };
    return shapes;
}
// Names are compared exactly, including upper and lower case.
const char* const kAxes[] = {"Horizontal", "Vertical", "LeftTrigger", "RightTrigger"};

// The event's one kind; refuses two kinds and fields no kind of it carries.
const EventShape& shapeOf(const Value& v, const EventFields& f) {
    const EventShape* found = nullptr;
    // Goes through all the shapes even after a match, so that {"key": ..., "mouse": ...} is
    // refused with both names in the message.
    for (const EventShape& s : eventShapes()) {
        if (!v.has(s.kind)) continue;
        if (found)
            f.fail(std::string("an event is of one kind; this one has \"") + found->kind + "\" and \"" + s.kind + "\"");
        found = &s;
    }
    if (!found) f.fail("expected one of \"key\", \"pad\", \"mouse\", \"pointer\", \"touch\", \"axis\"");
    // Runs once the kind is known, because the permitted fields depend on it. A key event with
    // "dwon" fails as an unknown field, and so does one with "x", which only a touch may carry.
    for (const auto& member : v.members()) {
        const std::string& key = member.first;  // a named reference: a structured binding cannot be captured in C++17
        const bool known =
            key == "frame" || key == "scene" || key == found->kind ||
            std::any_of(found->fields.begin(), found->fields.end(), [&](const char* k) { return key == k; });
        if (!known) f.fail("unknown field \"" + key + "\" of a " + found->kind + " event");
    }
    return *found;
}

}  // namespace

ScriptedInput::Event ScriptedInput::readEvent(const Value& v, const std::string& name, const std::string& path) {
    const EventFields f{v, name, path};
    // Must come before shapeOf and the field readers, which look up members.
    if (!v.isObject()) f.fail("expected an event object");
    // Called for its checks; the result is not needed. Afterwards exactly one kind is present, so
    // the order of the branches below does not matter and the last needs no else.
    shapeOf(v, f);
    Event e{};
    // Gives 0, negative numbers and 0.5 a plainer message; 1.5 gets past this and is refused by
    // whole on the next line.
    if (f.number("frame") < 1) f.fail("frames count from 1");
    e.frame = f.whole("frame", 1, kMaxFrame);
    // Negative scenes are refused, since parse takes a scene of 0 or more as the sign that an
    // event is anchored to a scene.
    if (v.has("scene")) e.scene = static_cast<int>(f.whole("scene", 0, std::numeric_limits<int>::max()));
    if (const Value* k = v.find("key")) {
        // The name is looked up while parsing, so a misspelt key stops the script before any event
        // is played.
        if (!k->isString()) f.fail("\"key\" must be a key name");
        auto key = keyFromName(k->asString());
        if (!key) f.fail("unknown key \"" + k->asString() + "\"");
        e.kind = Event::Kind::Key;
        e.key = *key;
        e.down = f.flag("down");
    } else if (const Value* b = v.find("pad")) {
        if (!b->isString()) f.fail("\"pad\" must be a controller button name");
        auto button = padButtonFromName(b->asString());
        if (!button) f.fail("unknown controller button \"" + b->asString() + "\"");
        e.kind = Event::Kind::Pad;
        e.pad = *button;
        e.down = f.flag("down");
    } else if (v.has("mouse")) {
        e.kind = Event::Kind::Mouse;
        e.id = f.id("mouse");
        e.down = f.flag("down");
    } else if (const Value* p = v.find("pointer")) {
        e.position = f.pointer(*p);
        e.kind = Event::Kind::Pointer;
    } else if (v.has("touch")) {
        e.kind = Event::Kind::Touch;
        e.id = f.id("touch");
        e.phase = f.phase();
        // Braces evaluate from left to right, so a bad "x" is reported before a bad "y".
        e.position = {f.single(f.number("x"), "\"x\""), f.single(f.number("y"), "\"y\"")};
    } else if (const Value* a = v.find("axis")) {
        if (!a->isString() ||
            std::none_of(std::begin(kAxes), std::end(kAxes), [&](const char* n) { return a->asString() == n; }))
            f.fail("\"axis\" must be \"Horizontal\", \"Vertical\", \"LeftTrigger\" or \"RightTrigger\"");
        e.kind = Event::Kind::Axis;
        e.axis = a->asString();
        // Only has to fit a float; it is not clamped to an axis range here.
        e.value = f.single(f.number("value"), "\"value\"");
    }
    return e;
}

ScriptedInput ScriptedInput::parse(const Value& root, const std::string& name) {
    // A "description" is accepted and ignored; any other extra key is refused, so a misspelt
    // "events" is named in the error.
    if (root.isObject())
        for (const auto& [key, v] : root.members())
            if (key != "events" && key != "description")
                throw SceneFileError(name, key, "unknown key \"" + key + "\" (expected \"events\")");
    const Value* events = root.find("events");
    if (!events || !events->isArray()) throw SceneFileError(name, "events", "expected \"events\": [...]");
    ScriptedInput out;
    for (size_t i = 0; i < events->size(); ++i) {
        Event e = readEvent(events->asArray()[i], name, "events[" + std::to_string(i) + "]");
        (e.scene >= 0 ? out.anchored_ : out.events_).push_back(std::move(e));
    }
    // feed's binary search needs this order. The sort is stable so that events of one frame keep
    // their order in the file: a press written before a release on frame 5 is applied first.
    std::stable_sort(out.events_.begin(), out.events_.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    // Scene first, then frame, the same order feed uses to search with the clock; changing one
    // without the other would break the search.
    std::stable_sort(out.anchored_.begin(), out.anchored_.end(), [](const Event& a, const Event& b) {
        return a.scene != b.scene ? a.scene < b.scene : a.frame < b.frame;
    });
    return out;
}

ScriptedInput::SceneClock ScriptedInput::clockOf(const World& world) {
    // With a frame count of 12 and a scene start of 10 the clock reads 4. It reads 1, the lowest
    // frame an event can name, when the count is one below the start.
    return {world.activeSceneBuildIndex(), world.time().frameCount() + 2 - world.sceneStartFrame()};
}

void ScriptedInput::feed(Input& input, long long frame, WindowEvents* window, SceneClock clock) const {
    // Only events of exactly this frame are applied: a skipped frame loses its events, and feeding
    // the same frame twice applies them twice.
    auto it = std::lower_bound(events_.begin(), events_.end(), frame,
                               [](const Event& e, long long f) { return e.frame < f; });
    for (; it != events_.end() && it->frame == frame; ++it) apply(input, *it, window);
    // A negative scene index matches no anchored event, so the search is left out.
    if (clock.scene < 0 || anchored_.empty()) return;
    // Finds the first event at or after the clock. For scene 1, frame 3 it passes over all of
    // scene 0 and the first two frames of scene 1.
    auto at = std::lower_bound(anchored_.begin(), anchored_.end(), clock, [](const Event& e, SceneClock c) {
        return e.scene != c.scene ? e.scene < c.scene : e.frame < c.frame;
    });
    for (; at != anchored_.end() && at->scene == clock.scene && at->frame == clock.frame; ++at)
        apply(input, *at, window);
}

// When a window is given, keys, mouse buttons and pointer moves go through it; controller buttons,
// touches and axes go directly to the input either way.
void ScriptedInput::apply(Input& input, const Event& event, WindowEvents* window) const {
    const Event* it = &event;
    {
        switch (it->kind) {
            case Event::Kind::Key:
                if (window)
                    window->key(it->key, it->down);
                else
                    it->down ? input.pressKey(it->key) : input.releaseKey(it->key);
                break;
            case Event::Kind::Pad: it->down ? input.pressPadButton(it->pad) : input.releasePadButton(it->pad); break;
            case Event::Kind::Mouse:
                if (window)
                    window->mouse(it->id, it->down);
                else
                    it->down ? input.pressMouse(it->id) : input.releaseMouse(it->id);
                break;
            case Event::Kind::Pointer:
                if (window)
                    window->pointer(it->position);
                else
                    input.movePointer(it->position);
                break;
            case Event::Kind::Touch:
                // readEvent admits only three phases, so the last branch is "ended".
                if (it->phase == "began")
                    input.touchBegan(it->id, it->position);
                else if (it->phase == "moved")
                    input.touchMoved(it->id, it->position);
                else
                    input.touchEnded(it->id, it->position);
                break;
            case Event::Kind::Axis: input.setControllerAxis(it->axis, it->value); break;
        }
    }
}

}  // namespace kb::engine
