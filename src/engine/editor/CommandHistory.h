#pragma once
// The editor's one history of changes. Every change (a node moved, added or removed, a field edited, a tangent
// dragged, a spline made or deleted) is a step that holds the scene document as it stands after the change; undo
// and redo move a cursor over the steps and hand back the document to put in place. A step can merge into the one
// before it (the frames of one drag are one step) until the history is sealed. Memory is bounded by a step count
// and a byte budget: the oldest steps go first, never the one at the cursor. Saving marks the cursor's step as
// the clean point, so "unsaved changes" means exactly "the cursor is elsewhere".
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace kb::editor {

class CommandHistory {
public:
    struct Limits {
        std::size_t maxSteps = 256;
        std::size_t maxBytes = std::size_t{64} << 20;
    };
    CommandHistory() = default;
    explicit CommandHistory(Limits limits) : limits_(limits) {}

    // Starts over from a document (the scene as opened); that step is the clean point.
    void reset(std::string document, std::string label = "Opened");
    // A change that led to `document`. A step recorded with the same non-empty `mergeKey` as the step at the
    // cursor, while the history is not sealed, replaces that step's document (the step stays one). Steps after
    // the cursor (undone ones) are dropped. A document equal to the current one records nothing: false.
    // `selection` is a note of what was selected after the change (redoing the step selects it again).
    bool record(std::string label, std::string document, std::string mergeKey = {}, std::string selection = {});
    // Ends merging: the next record is a step of its own (a drag ended, the selection changed).
    void seal() { sealed_ = true; }

    bool canUndo() const { return cursor_ > 0; }
    bool canRedo() const { return cursor_ + 1 < steps_.size(); }
    // The document to put in place, or null when there is nothing to undo / redo.
    const std::string* undo();
    const std::string* redo();
    // Moves to step `index` (0 = the oldest kept); null when out of range or already there.
    const std::string* jumpTo(std::size_t index);

    void markClean();
    bool isClean() const { return clean_ == static_cast<long long>(cursor_); }

    const std::string& current() const { return steps_[cursor_].document; }
    std::size_t cursor() const { return cursor_; }
    std::size_t size() const { return steps_.size(); }
    const std::string& label(std::size_t index) const { return steps_[index].label; }
    const std::string& selection(std::size_t index) const { return steps_[index].selection; }
    // Bytes held by the documents.
    std::size_t bytes() const { return bytes_; }
    const Limits& limits() const { return limits_; }

private:
    struct Step {
        std::string label, document, mergeKey, selection;
    };
    void trim();

    Limits limits_;
    std::deque<Step> steps_{Step{"Opened", {}, {}, {}}};
    std::size_t cursor_ = 0;
    long long clean_ = 0;  // index of the clean step; -1 once it has been dropped or undone past and replaced
    std::size_t bytes_ = 0;
    bool sealed_ = true;
};

}  // namespace kb::editor
