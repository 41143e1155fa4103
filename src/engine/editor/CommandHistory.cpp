/*
 * Keeps whole documents in a deque with a cursor, and moves the cursor for undo, redo and jumps.
 * record drops undone steps, merges or appends, then trims from the front; every removal has to
 * keep the cursor, the clean index and the byte count in step.
 */
#include "engine/editor/CommandHistory.h"

namespace kb::editor {

void CommandHistory::reset(std::string document, std::string label) {
    steps_.clear();
    bytes_ = document.size();
    steps_.push_back(Step{std::move(label), std::move(document), {}, {}});
    cursor_ = 0;
    clean_ = 0;
    sealed_ = true;
}

bool CommandHistory::record(std::string label, std::string document, std::string mergeKey, std::string selection) {
    // Tested before the undone steps are dropped, so a change that alters nothing keeps redo
    // available.
    if (document == current()) return false;
    // A new change after undoing drops the undone steps (and with them, maybe, the clean point).
    while (steps_.size() > cursor_ + 1) {
        bytes_ -= steps_.back().document.size();
        steps_.pop_back();
    }
    if (clean_ > static_cast<long long>(cursor_)) clean_ = -1;
    // The opened document and the clean one are not merged into, so undo can still reach both.
    const bool merge = !sealed_ && !mergeKey.empty() && steps_[cursor_].mergeKey == mergeKey && cursor_ > 0 &&
                       clean_ != static_cast<long long>(cursor_);
    if (merge) {
        Step& step = steps_[cursor_];
        // Counted before the move below, after which document's size can't be relied on.
        bytes_ = bytes_ - step.document.size() + document.size();
        step.document = std::move(document);
        step.label = std::move(label);
        step.selection = std::move(selection);
    } else {
        bytes_ += document.size();
        steps_.push_back(Step{std::move(label), std::move(document), std::move(mergeKey), std::move(selection)});
        cursor_ = steps_.size() - 1;
    }
    sealed_ = steps_[cursor_].mergeKey.empty();
    trim();
    return true;
}

void CommandHistory::trim() {
    // Stopping at cursor 0 protects the current step, so one huge document may exceed the byte
    // limit.
    while (steps_.size() > 1 && cursor_ > 0 &&
           (steps_.size() > limits_.maxSteps || (bytes_ > limits_.maxBytes && steps_.size() > 1))) {
        bytes_ -= steps_.front().document.size();
        steps_.pop_front();
        --cursor_;
        // Indices shift down with the front: 3 becomes 2, while 0 was the dropped step itself and
        // becomes -1.
        clean_ = clean_ > 0 ? clean_ - 1 : -1;
    }
}

const std::string* CommandHistory::undo() {
    if (!canUndo()) return nullptr;
    sealed_ = true;
    return &steps_[--cursor_].document;
}

const std::string* CommandHistory::redo() {
    if (!canRedo()) return nullptr;
    sealed_ = true;
    return &steps_[++cursor_].document;
}

const std::string* CommandHistory::jumpTo(std::size_t index) {
    if (index >= steps_.size() || index == cursor_) return nullptr;
    sealed_ = true;
    cursor_ = index;
    return &steps_[cursor_].document;
}

void CommandHistory::markClean() {
    clean_ = static_cast<long long>(cursor_);
    sealed_ = true;
}

}  // namespace kb::editor
