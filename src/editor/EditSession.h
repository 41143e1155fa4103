#pragma once
// The scene being edited: its file, its document, the one history of changes over it (undo and redo), the
// selection, and the status line the panel shows. Commands change the world, then commit() a step; the step
// is recorded once the change has settled (the next frame, or any history action), so that the splines have
// rebuilt and renamed their nodes by then. A step with the same non-empty merge key as the last one, while the
// history is unsealed, joins it (a drag is one step).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "editor/Selection.h"
#include "engine/editor/CommandHistory.h"
#include "engine/editor/SceneWriter.h"
#include "platform/GameObject.h"
#include "platform/SceneValidation.h"
#include "platform/World.h"

namespace kb::editor {

class EditSession {
public:
    // `world` holds the scene read from `sceneFile`, which save() writes back. `own` is the editor's own
    // object: never part of the document.
    EditSession(World& world, std::filesystem::path sceneFile, GameObject& own);

    World& world() const { return world_; }
    const std::filesystem::path& sceneFile() const { return sceneFile_; }
    const GameObject* own() const { return own_.get(); }

    // --- selection ---
    Selection& selection() { return selection_; }
    const Selection& selection() const { return selection_; }
    // Replaces the selection; a new selection ends the step being merged.
    void select(GameObject* object);
    void select(const std::vector<GameObject*>& objects);
    // Shift+click: adds the object to the selection, or takes it out.
    void toggleSelected(GameObject& object);

    // --- document and history ---
    // The scene as a document (what a save would write).
    std::string document();
    void commit(std::string label, std::string mergeKey = {});
    void flushCommit();
    // Ends merging: the next change is a step of its own.
    void sealHistory();
    bool undo();
    bool redo();
    bool jumpTo(size_t step);
    // Puts a document in place of the scene, keeping the selection (by its objects' paths of names), or
    // selecting `selection` (paths, one a line) when that is given.
    void restore(const std::string& document, const std::string& selection = {});
    const CommandHistory& history() const { return history_; }
    // Once per frame: the scene as it first settles is the clean state; a pending step is recorded unless a
    // drag is `busy`.
    void frame(bool busy);
    // Before undo, redo or a jump (a placement under way ends), and after the scene was replaced (tools let go
    // of what they held).
    std::function<void()> onLeaveStep, onRestore;

    // What the scene validator finds in a document of this scene (what loading it would refuse or warn of).
    SceneFindings validate(const std::string& document);

    // Writes the scene to its file (not while the world plays: a test drive) and marks the clean point.
    bool save();
    bool modified() const { return !history_.isClean() || pending_.has_value(); }
    // Saves to another file, which the session edits from then on (save() writes there).
    bool saveAs(const std::filesystem::path& file);
    // Another scene file in place of this one, with a history of its own; refused while there are unsaved
    // changes or a test drive runs.
    bool openFile(const std::filesystem::path& file);
    // A new track of the player's own named `name` in the tracks folder, opened in place of this scene (refused
    // as openFile is).
    bool newTrack(const std::string& name);
    void setTracksFolder(std::filesystem::path folder) { tracksFolder_ = std::move(folder); }
    const std::filesystem::path& tracksFolder() const { return tracksFolder_; }

    // --- status ---
    const std::string& status() const { return status_; }
    // Shows a line in the panel's status and writes it to the log (a warning when it is a problem).
    void notify(std::string text, bool problem = false);

private:
    struct PendingCommit {
        std::string label, mergeKey;
    };
    void resetHistory();
    void leaveStep();
    bool mayLeave();  // false (with the reason) while there are unsaved changes or a drive runs

    World& world_;
    std::filesystem::path sceneFile_, tracksFolder_;
    SceneSource source_;  // the file as last read or written
    Handle<GameObject> own_;
    Selection selection_;
    CommandHistory history_;
    std::optional<PendingCommit> pending_;
    int settleFrames_ = 2;
    std::string status_;
};

}  // namespace kb::editor
