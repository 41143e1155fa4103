// Scripted input files of headless runs: any bytes either give a script or a SceneFileError naming the file;
// a script fed frame by frame leaves the input in a sound state (finite positions, axes within -1..1).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/ScriptedInput.h"
#include "fuzz/FuzzSupport.h"
#include "platform/FieldCodec.h"
#include "platform/Input.h"

namespace {

bool finite(kb::Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void checkInput(const kb::Input& in) {
    kb::fuzz::check(finite(in.pointerPosition()) && finite(in.pointerDelta()), "pointer is not finite");
    for (const kb::Touch& t : in.touches())
        kb::fuzz::check(finite(t.position) && finite(t.deltaPosition), "touch is not finite");
    for (const char* axis : {"Horizontal", "Vertical", "Mouse X", "Mouse Y", "Steer", ""}) {
        const float a = in.axis(axis);
        kb::fuzz::check(a >= -1.0f && a <= 1.0f, std::string("axis ") + axis + " outside -1..1");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    kb::fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = kb::fuzz::expanded(data, size);  // nesting and lists past the input length too
    const std::string_view text(bytes);
    std::optional<kb::engine::ScriptedInput> script;
    try {
        script = kb::engine::ScriptedInput::fromText(text, "input.json");
    } catch (const kb::SceneFileError& e) {
        kb::fuzz::check(e.file() == "input.json", std::string("the error names another file: ") + e.what());
        return 0;
    }
    kb::fuzz::check(script->lastFrame() >= 0, "negative last frame");
    kb::Input input;
    // The first frames one by one, then the last one (a script may name frame 10^15).
    const long long last = script->lastFrame();
    for (long long f = 1; f <= last && f <= 300; ++f) {
        script->feed(input, f);
        input.beginFrame(1.0f / 60.0f);
        checkInput(input);
    }
    if (last > 300) {
        script->feed(input, last);
        input.beginFrame(1.0f / 60.0f);
        checkInput(input);
    }
    input.releaseAll();
    input.beginFrame(1.0f / 60.0f);
    checkInput(input);
    return 0;
}
