#include "editor/EditSession.h"

#include "platform/Log.h"

namespace kb::editor {

EditSession::EditSession(World& world, std::filesystem::path sceneFile, GameObject& own)
    : world_(world), sceneFile_(std::move(sceneFile)), own_(&own) {
    try {
        source_ = SceneSource::read(sceneFile_);
    } catch (const std::exception&) {
        source_ = SceneSource();  // a scene that is not (yet) a file: saved from scratch
    }
    resetHistory();
}

void EditSession::resetHistory() {
    try {
        // What the designer changes from here on is what a save writes anew.
        const GameObject* own = own_.get();
        source_.opened = snapshotScene(world_, [own](const GameObject& g) { return &g == own; });
        history_.reset(document());
    } catch (const std::exception& e) {
        // The scene opens and edits; a change is recorded once the scene can be written again.
        notify(std::string("Undo starts once the scene can be written: ") + e.what(), true);
    }
}

void EditSession::notify(std::string text, bool problem) {
    status_ = std::move(text);
    if (problem)
        log::warning(status_);
    else
        log::info(status_);
}

void EditSession::select(GameObject* object) {
    const std::vector<GameObject*> before = selection_.objects();
    if (object != selection_.primary() || before.size() > 1) sealHistory();
    selection_.set(object);
}

void EditSession::select(const std::vector<GameObject*>& objects) {
    sealHistory();
    selection_.set(objects);
}

void EditSession::toggleSelected(GameObject& object) {
    sealHistory();
    selection_.toggle(object);
}

void EditSession::frame(bool busy) {
    // The scene as it first settles (nodes named and placed by their splines' first frames) is the clean state.
    if (settleFrames_ > 0) {
        --settleFrames_;
        if (history_.size() == 1 && !pending_) resetHistory();
    }
    if (!busy) flushCommit();
}

std::string EditSession::document() {
    const GameObject* own = own_.get();
    return sceneText(writeScene(world_, &source_, [own](const GameObject& g) { return &g == own; }), &source_);
}

void EditSession::commit(std::string label, std::string mergeKey) {
    // A later change of another kind settles the one before as its own step.
    if (pending_ && pending_->mergeKey != mergeKey) flushCommit();
    pending_ = PendingCommit{std::move(label), std::move(mergeKey)};
}

void EditSession::flushCommit() {
    if (!pending_) return;
    PendingCommit p = std::move(*pending_);
    pending_.reset();
    try {
        std::string selected;
        for (const std::string& path : selection_.paths()) selected += path + "\n";
        history_.record(std::move(p.label), document(), std::move(p.mergeKey), std::move(selected));
    } catch (const std::exception& e) {
        // The scene cannot be written (a number that is not finite): the change stays, without a step.
        notify(std::string("Not recorded for undo: ") + e.what(), true);
    }
}

void EditSession::sealHistory() {
    flushCommit();
    history_.seal();
}

void EditSession::leaveStep() {
    if (onLeaveStep) onLeaveStep();
    flushCommit();
}

bool EditSession::undo() {
    leaveStep();
    const std::string label = history_.canUndo() ? history_.label(history_.cursor()) : std::string();
    const std::string* doc = history_.undo();
    if (!doc) {
        notify("Nothing to undo");
        return false;
    }
    restore(*doc);
    notify("Undid " + label);
    return true;
}

bool EditSession::redo() {
    leaveStep();
    const std::string* doc = history_.redo();
    if (!doc) {
        notify("Nothing to redo");
        return false;
    }
    // What the step left selected (a split's new node), as it was when the step was made.
    restore(*doc, history_.selection(history_.cursor()));
    notify("Redid " + history_.label(history_.cursor()));
    return true;
}

bool EditSession::jumpTo(size_t step) {
    leaveStep();
    const size_t from = history_.cursor();
    const std::string* doc = history_.jumpTo(step);
    if (!doc) return false;
    restore(*doc, step > from ? history_.selection(step) : std::string());
    notify("Back to: " + history_.label(history_.cursor()));
    return true;
}

void EditSession::restore(const std::string& document, const std::string& selection) {
    std::vector<std::string> paths = selection_.paths();
    if (!selection.empty()) {
        paths.clear();
        for (size_t from = 0, to; (to = selection.find('\n', from)) != std::string::npos; from = to + 1)
            paths.push_back(selection.substr(from, to - from));
    }
    selection_.clear();
    if (onRestore) onRestore();
    world_.loadSceneText(document, sceneFile_.stem().string(), -1, sceneFile_.parent_path());
    selection_.selectPaths(world_, paths, own_.get());
}

}  // namespace kb::editor
