// The session's files: saving the scene (to its file or another), opening another in its place, and a new track
// of the player's own.
#include <stdexcept>

#include "editor/EditSession.h"
#include "editor/RoadChecks.h"
#include "editor/TrackFiles.h"
#include "platform/GameObject.h"

namespace kb::editor {

bool EditSession::save() {
    if (world_.isPlaying()) {
        notify("Not saved: end the test drive first (Esc)", true);
        return false;
    }
    // A change still pending must become a step first: modified() counts it, so the scene would
    // stay modified after markClean() otherwise.
    flushCommit();
    try {
        const GameObject* own = own_.get();
        // A track keeps its roads' length for the level choice's list.
        const Value::Members keys = isTrack(source_.file) ? trackKeys(world_) : Value::Members{};
        saveScene(
            world_, sceneFile_, source_, [own](const GameObject& g) { return &g == own; }, keys);
        // Reached only when saveScene() did not throw; a failed write leaves the clean point where
        // it was.
        history_.markClean();
        // Saved all the same: a track in the making may well have a steep or crossing stretch for a while.
        const std::vector<RoadProblem> problems = checkRoads(world_);
        const SceneFindings findings = validate(history_.current());
        if (const SceneFinding* error = findings.firstError())
            notify("Saved " + sceneFile_.string() + ", but the game would refuse it: " + error->text(), true);
        else if (!problems.empty())
            notify("Saved " + sceneFile_.string() + ", but " + describe(problems), true);
        else
            notify("Saved " + sceneFile_.string());
        return true;
    } catch (const std::exception& e) {
        notify(std::string("Not saved: ") + e.what(), true);
        return false;
    }
}

SceneFindings EditSession::validate(const std::string& document) {
    try {
        return validateSceneText(world_, document, sceneFile_.string(), sceneFile_.parent_path());
    } catch (const std::exception& e) {
        // A failure to validate becomes an error finding, so callers that look at firstError()
        // treat it like one the validator found itself.
        SceneFindings out;
        out.items.push_back({SceneFinding::Severity::Error, sceneFile_.string(), "$", e.what()});
        return out;
    }
}

bool EditSession::saveAs(const std::filesystem::path& file) {
    // The comparison is exact: "track" and "track.JSON" are both refused.
    if (file.extension() != ".json") {
        notify("Not saved: a scene file's name ends in .json", true);
        return false;
    }
    const std::filesystem::path was = sceneFile_;
    // save() writes to sceneFile_, so the new path goes in first and the old one comes back when
    // the save fails.
    sceneFile_ = file;
    if (save()) return true;
    sceneFile_ = was;
    return false;
}

bool EditSession::mayLeave() {
    if (!world_.isPlaying() && !modified()) return true;
    notify(world_.isPlaying() ? "End the test drive first (Esc)" : "Unsaved changes: save them first (Ctrl+S)", true);
    return false;
}

bool EditSession::openFile(const std::filesystem::path& file) {
    if (!mayLeave()) return false;
    try {
        // Read before anything is let go, so a file that cannot be read leaves the scene, the
        // selection and the source as they were.
        SceneSource source = SceneSource::read(file);
        leaveStep();
        // The selection and the tools let go of their objects before the load replaces them.
        selection_.clear();
        if (onRestore) onRestore();
        world_.loadSceneFile(file);
        source_ = std::move(source);
    } catch (const std::exception& e) {
        notify(std::string("Not opened: ") + e.what(), true);
        return false;
    }
    sceneFile_ = file;
    // Gives the new scene its own two settling frames, in which frame() takes the history's start
    // again as long as no change was made.
    settleFrames_ = 2;
    resetHistory();
    notify("Opened " + file.string());
    return true;
}

bool EditSession::newTrack(const std::string& name) {
    if (tracksFolder_.empty()) {
        notify("No tracks folder to make a track in", true);
        return false;
    }
    // Asked before createTrack(), so that a refusal leaves no unused track in the folder;
    // openFile() asks again.
    if (!mayLeave()) return false;
    try {
        return openFile(createTrack(PlayerTracks(tracksFolder_), name, world_.assetRoot()));
    } catch (const std::exception& e) {
        notify(std::string("No new track: ") + e.what(), true);
        return false;
    }
}

}  // namespace kb::editor
