#pragma once
// Scripted input for headless and window runs: a JSON file of events by frame number, fed to the world before
// each frame. A game controller's buttons are {"frame": 40, "pad": "Start", "down": true}.
//   {"events": [{"frame": 10, "key": "W", "down": true}, {"frame": 20, "touch": 0, "phase": "began", "x": 640, "y":
//   80},
//               {"frame": 21, "pointer": [640, 90]}, {"frame": 22, "mouse": 0, "down": true},
//               {"frame": 30, "axis": "Horizontal", "value": 0.5}]}
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/Value.h"
#include "platform/World.h"

namespace kb::engine {

class ScriptedInput {
public:
    // Where a window run sends the key, mouse-button and pointer events instead: into the window's own event
    // queue, so that whatever reads the window's events (the interface drawn over the scene, overlays that take
    // presses) sees them as a designer's hand would make them.
    class WindowEvents {
    public:
        virtual ~WindowEvents() = default;
        virtual void key(Key key, bool down) = 0;
        virtual void mouse(int button, bool down) = 0;
        virtual void pointer(Vector2 position) = 0;  // pixels, origin bottom-left
    };

    // Throws SceneFileError naming the file and the event on a bad file.
    static ScriptedInput fromFile(const std::filesystem::path& file);
    static ScriptedInput fromText(std::string_view json, const std::string& name);

    // Where a run is: the scene on screen (its build index, -1 for none) and the frame of that scene the next
    // step is (1 = its first frame), for events anchored to a scene ({"scene": 9, "frame": 30, ...}): the same
    // file then drives a headless run and a window run, whose loads take different numbers of frames.
    struct SceneClock {
        int scene;
        long long frame;
    };
    // The clock of `world` for its next step.
    static SceneClock clockOf(const World& world);

    // Queues the events of `frame` (1 = the first frame) and those anchored to the clock's scene and frame;
    // keys, buttons and the pointer go to `window` when there is one.
    void feed(Input& input, long long frame, WindowEvents* window = nullptr,
              SceneClock clock = SceneClock{-1, 0}) const;
    size_t size() const { return events_.size() + anchored_.size(); }
    long long lastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

private:
    static ScriptedInput parse(const Value& root, const std::string& name);
    struct Event {
        enum class Kind { Key, Pad, Mouse, Pointer, Touch, Axis } kind;
        long long frame = 0;
        int scene = -1;  // counted from the first frame of this build index when set
        Key key = Key::A;
        PadButton pad = PadButton::A;
        bool down = false;
        int id = 0;
        std::string phase, axis;
        Vector2 position;
        float value = 0.0f;
    };
    static Event readEvent(const Value& v, const std::string& name, const std::string& path);
    void apply(Input& input, const Event& e, WindowEvents* window) const;
    std::vector<Event> events_;    // sorted by frame
    std::vector<Event> anchored_;  // sorted by scene, then frame
};

}  // namespace kb::engine
