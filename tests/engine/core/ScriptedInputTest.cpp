/*
 * Parses scripts of timed input events, feeds them to an Input frame by frame and checks what the
 * Input then reports. A frame goes in a fixed order: feed hands over the events due, beginFrame
 * takes them in, and only then are keys, touches and pointer asked. Events may count from the
 * start of the run or from the first frame of a scene, for which clockOf supplies the scene and
 * frame. Scripts that break the format must raise a SceneFileError naming the file, the place and
 * what was expected.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/ScriptedInput.h"
#include "platform/FieldCodec.h"
#include "platform/Input.h"
#include "platform/World.h"

using kb::engine::ScriptedInput;

TEST(ScriptedInput, EventsArriveAtTheirFramesEvenAtTheEdgesOfTheirRanges) {
    // The events are deliberately out of order: frame 3 is written before frame 1. Their values
    // sit at the limits: 3.4e38 is just under the largest float, -2147483648 is the lowest 32-bit
    // integer, and 9007199254740992 is 2^53, up to which a double holds every whole number
    // exactly.
    const ScriptedInput script = ScriptedInput::fromText(R"({"events": [
        {"frame": 3, "pointer": [3.4e38, -3.4e38]},
        {"frame": 1, "key": "W", "down": true},
        {"frame": 2, "touch": -2147483648, "phase": "began", "x": 640, "y": 80},
        {"frame": 2, "axis": "Horizontal", "value": 0.5},
        {"frame": 2, "pad": "Start", "down": true},
        {"frame": 9007199254740992, "mouse": 0, "down": true}]})",
                                                         "input.json");
    EXPECT_EQ(script.size(), 6u);
    // The highest frame of the script, compared as a 64-bit number because it does not fit in 32
    // bits.
    EXPECT_EQ(script.lastFrame(), 9007199254740992LL);
    kb::Input in;
    script.feed(in, 1);
    in.beginFrame(1.0f / 60.0f);
    EXPECT_TRUE(in.keyDown(kb::Key::W));
    script.feed(in, 2);
    in.beginFrame(1.0f / 60.0f);
    EXPECT_TRUE(in.padButtonDown(kb::PadButton::Start));
    // Fatal on a mismatch, since touch(0) below needs a touch to be there.
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).fingerId, -2147483648);
    EXPECT_EQ(in.touch(0).position, kb::Vector2(640, 80));
    script.feed(in, 3);
    in.beginFrame(1.0f / 60.0f);
    EXPECT_EQ(in.pointerPosition(), kb::Vector2(3.4e38f, -3.4e38f));
    // Jumps straight from frame 3 to the last one; the frames between need not be fed.
    script.feed(in, 9007199254740992LL);
    in.beginFrame(1.0f / 60.0f);
    EXPECT_TRUE(in.mouseButtonDown(0));
}

// Events anchored to a scene count frames from that scene's first frame, whenever it comes (a load takes
// more frames in a window than headless); unanchored events keep the run's frame numbers.
TEST(ScriptedInput, EventsAnchoredToASceneCountFromItsFirstFrame) {
    const ScriptedInput script = ScriptedInput::fromText(R"({"events": [
        {"scene": 2, "frame": 3, "key": "W", "down": true},
        {"frame": 3, "key": "S", "down": true},
        {"scene": 1, "frame": 3, "key": "A", "down": true}]})",
                                                         "input.json");
    EXPECT_EQ(script.size(), 3u);
    // One call of feed: the frame of the run, the clock as scene and frame within that scene, and
    // the keys that must then be down.
    struct Step {
        long long frame;
        ScriptedInput::SceneClock clock;
        std::vector<kb::Key> down;
    };
    // In run frame 3 only S is due, as scene 0 matches neither anchor. W waits for frame 3 of
    // scene 2, which comes in run frame 6, and A for frame 3 of scene 1, in run frame 7. Frame 2
    // of scene 2 is too early for W, and a clock of scene -1 sets off no anchored event.
    const Step steps[] = {
        {3, {0, 3}, {kb::Key::S}}, {5, {2, 2}, {}},  {6, {2, 3}, {kb::Key::W}},
        {7, {1, 3}, {kb::Key::A}}, {8, {-1, 0}, {}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.frame);
        // A fresh Input for each step, so a key pressed in an earlier step cannot still be down
        // here.
        kb::Input in;
        script.feed(in, s.frame, nullptr, s.clock);
        in.beginFrame(1.0f / 60.0f);
        // Checks the keys that must be up as well as those that must be down, so an event arriving
        // in the wrong step is caught.
        for (kb::Key k : {kb::Key::W, kb::Key::S, kb::Key::A})
            EXPECT_EQ(in.keyDown(k), std::find(s.down.begin(), s.down.end(), k) != s.down.end());
    }
}

TEST(ScriptedInput, TheClockOfAWorldStartsAtOneWithEachScene) {
    kb::World world;
    // The last argument is the scene's build index, which the clock reports as its scene.
    world.loadSceneText(R"({"objects": []})", "a", 2);
    EXPECT_EQ(ScriptedInput::clockOf(world).scene, 2);
    EXPECT_EQ(ScriptedInput::clockOf(world).frame, 1);
    world.run(4);
    // Starts at 1 and four frames have run, so 5.
    EXPECT_EQ(ScriptedInput::clockOf(world).frame, 5);
    // Another load sets the frame back to 1 instead of counting on from 5.
    world.loadSceneText(R"({"objects": []})", "b", 1);
    EXPECT_EQ(ScriptedInput::clockOf(world).scene, 1);
    EXPECT_EQ(ScriptedInput::clockOf(world).frame, 1);
}

// Found by fuzz/scripted_input: numbers beyond the range of what they become (frame, id, float) were
// converted anyway (undefined behaviour, or an infinite pointer); a number beyond double range escaped as a
// JSON library exception without the file's name.
TEST(ScriptedInput, BadFilesNameTheFileTheEventAndWhatWasExpected) {
    struct Case {
        const char* json;
        const char* path;
        const char* what;
    };
    // The path depends on how far reading got: line and column for text that does not parse, the
    // key for a mistake at the top level, events[0] for one inside the event. A frame below 1,
    // even -1e300, gets the message about counting from 1, while 2.5 and 1e300 get the one about
    // the range. In the two-line script, column 17 is the last character of 1e999.
    const Case cases[] = {
        {R"({})", "events", "expected \"events\": [...]"},
        {R"({"frames": []})", "frames", "unknown key \"frames\" (expected \"events\")"},
        {R"({"events": [7]})", "events[0]", "expected an event object"},
        {R"({"events": [{"key": "W", "down": true}]})", "events[0]", "expected a number \"frame\""},
        {R"({"events": [{"frame": 0, "key": "W", "down": true}]})", "events[0]", "frames count from 1"},
        {R"({"events": [{"frame": -1e300, "key": "W", "down": true}]})", "events[0]", "frames count from 1"},
        {R"({"events": [{"frame": 2.5, "key": "W", "down": true}]})", "events[0]",
         "\"frame\" must be a whole number from 1 to 9007199254740992"},
        {R"({"events": [{"frame": 1e300, "key": "W", "down": true}]})", "events[0]",
         "\"frame\" must be a whole number from 1 to 9007199254740992"},
        {R"({"events": [{"frame": 1, "key": "Nope", "down": true}]})", "events[0]", "unknown key \"Nope\""},
        {R"({"events": [{"frame": 1, "pad": "Turbo", "down": true}]})", "events[0]",
         "unknown controller button \"Turbo\""},
        {R"({"events": [{"frame": 1, "pad": 3, "down": true}]})", "events[0]",
         "\"pad\" must be a controller button name"},
        {R"({"events": [{"frame": 1, "key": "W", "down": 1}]})", "events[0]", "expected true or false for \"down\""},
        {R"({"events": [{"frame": 1, "mouse": 1e12, "down": true}]})", "events[0]",
         "\"mouse\" must be a whole number from -2147483648 to 2147483647"},
        {R"({"events": [{"frame": 1, "mouse": 0.5, "down": true}]})", "events[0]",
         "\"mouse\" must be a whole number from -2147483648 to 2147483647"},
        {R"({"events": [{"frame": 1, "touch": -3e9, "phase": "began", "x": 0, "y": 0}]})", "events[0]",
         "\"touch\" must be a whole number from -2147483648 to 2147483647"},
        {R"({"events": [{"frame": 1, "touch": 0, "phase": "lifted", "x": 0, "y": 0}]})", "events[0]",
         "\"phase\" must be \"began\", \"moved\" or \"ended\""},
        {R"({"events": [{"frame": 1, "touch": 0, "phase": "began", "x": 0, "y": -1e39}]})", "events[0]",
         "\"y\" is not finite in single precision"},
        {R"({"events": [{"frame": 1, "pointer": [1]}]})", "events[0]", "\"pointer\" must be [x, y]"},
        {R"({"events": [{"frame": 1, "pointer": [1e60, -1e30]}]})", "events[0]",
         "\"pointer\" must be [x, y] with finite single-precision numbers"},
        {R"({"events": [{"frame": 1, "axis": "Horizontal", "value": 1e39}]})", "events[0]",
         "\"value\" is not finite in single precision"},
        {R"({"events": [{"frame": 1, "wheel": 3}]})", "events[0]",
         "expected one of \"key\", \"pad\", \"mouse\", \"pointer\", \"touch\", \"axis\""},
        // Accepted silently where scene files refuse: a typo did nothing, two kinds in one event did one of them.
        {R"({"events": [], "evnts": []})", "evnts", "unknown key \"evnts\" (expected \"events\")"},
        {R"({"events": [{"frame": 1, "key": "W", "down": true, "hold": 3}]})", "events[0]",
         "unknown field \"hold\" of a key event"},
        {R"({"events": [{"frame": 1, "key": "W", "down": true, "mouse": 0}]})", "events[0]",
         "an event is of one kind; this one has \"key\" and \"mouse\""},
        {R"({"events": [{"frame": 1, "axis": "Sideways", "value": 0.5}]})", "events[0]",
         "\"axis\" must be \"Horizontal\", \"Vertical\", \"LeftTrigger\" or \"RightTrigger\""},
        {R"({"events": [{"frame": 1, "scene": -1, "key": "W", "down": true}]})", "events[0]",
         "\"scene\" must be a whole number from 0 to 2147483647"},
        {"{\"events\": [\n  {\"frame\": 1e999, \"key\": \"W\", \"down\": true}]}", "line 2, column 17",
         "number 1e999 is out of range"},
        {R"({"events": [{"frame": 1,}]})", "line 1, column 25", "malformed JSON: parse error"},
    };
    for (const Case& c : cases) {
        try {
            ScriptedInput::fromText(c.json, "input.json");
            // Not fatal, so the remaining cases still run after one script is wrongly accepted.
            ADD_FAILURE() << "no error for " << c.json;
        } catch (const kb::SceneFileError& e) {
            EXPECT_EQ(e.file(), "input.json");
            EXPECT_EQ(e.path(), c.path) << c.json;
            // Only the beginning has to match, which leaves room for the JSON library's own
            // wording after "malformed JSON: parse error".
            EXPECT_EQ(e.detail().rfind(c.what, 0), 0u) << e.what();
        }
    }
}

// The inputs fuzz/scripted_input found, as it found them.
TEST(ScriptedInput, FoundInputsAreRefusedCleanly) {
    // The folder comes from a macro that the build defines, so the test does not depend on the
    // directory it is started from.
    const std::filesystem::path found = std::filesystem::path(KB_TEST_DATA_DIR) / "fuzz" / "scripted_input";
    struct Case {
        const char* file;
        const char* error;
    };
    for (const Case& c : {Case{"number-beyond-double.json", ": at line 1, column 5: number 1e999 is out of range"},
                          Case{"pointer-beyond-float.json",
                               ": at events[0]: \"pointer\" must be [x, y] with finite single-precision numbers"}}) {
        const std::filesystem::path file = found / c.file;
        try {
            // Goes through fromFile, unlike the cases above, so the error must carry the path of a
            // real file.
            ScriptedInput::fromFile(file);
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const kb::SceneFileError& e) {
            // Compares the whole message, which is the file, then the place, then the reason; a
            // change to that layout or wording fails here.
            EXPECT_EQ(e.what(), file.string() + c.error);
        }
    }
}
