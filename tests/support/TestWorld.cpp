/*
 * Gives tests a scratch folder on disk and a world they can step and search. A folder is made
 * under a unique name and removed with its object. The two ways of waiting use different clocks:
 * stepUntilDone() sleeps between frames and gives up by real time, while advance() counts game
 * time only, so its result does not hang on the machine's speed.
 */
#include "tests/support/TestWorld.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace kb::test {

TempDir::TempDir() {
    // mkdtemp makes the folder under a name nobody else holds.
    std::string pattern = (std::filesystem::temp_directory_path() / "kerbstone-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in `pattern`, so the path may be copied only
    // after this call.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the test program.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::string& name, std::string_view text) const {
    const auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

bool stepUntilDone(World& world, const SceneLoad& load) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!load.isDone()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        world.step();
    }
    return true;
}

TestWorld::TestWorld(std::filesystem::path assetRoot) : world_(std::move(assetRoot)) {}

void TestWorld::advance(double seconds) {
    // The small slack keeps rounding in the summed frame times from costing one extra frame.
    const double end = world_.time().time() + seconds - 1e-9;
    while (world_.time().time() < end) world_.step();
}

GameObject& TestWorld::object(std::string_view name) {
    GameObject* found = nullptr;
    world_.forEachObject([&](GameObject& g) {
        // With duplicate names the first object visited wins.
        if (!found && g.name() == name) found = &g;
    });
    if (!found) throw std::runtime_error("no object named " + std::string(name));
    return *found;
}

}  // namespace kb::test
