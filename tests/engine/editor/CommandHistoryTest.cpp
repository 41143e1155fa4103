// The editor's command history on its own: steps, undo and redo, merging, the clean point and the bounds.
#include <gtest/gtest.h>

#include <string>

#include "engine/editor/CommandHistory.h"

namespace {

using kb::editor::CommandHistory;

// Walks a history of whole documents, held as text, through recording, undoing, redoing and
// jumping. The starting document counts as step 0, and moves return a pointer to the document now
// current, or null when there is nowhere to go. Further tests cover merging by key, the saved
// state and the two memory limits, each on a history of its own.
TEST(CommandHistory, UndoAndRedoWalkTheStepsAndANewChangeDropsTheUndoneOnes) {
    CommandHistory h;
    h.reset("A");
    EXPECT_FALSE(h.canUndo());
    EXPECT_TRUE(h.record("to B", "B"));
    EXPECT_TRUE(h.record("to C", "C"));
    EXPECT_FALSE(h.record("nothing", "C")) << "an unchanged document is no step";
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(*h.undo(), "B");
    EXPECT_EQ(*h.undo(), "A");
    EXPECT_EQ(h.undo(), nullptr);
    EXPECT_EQ(*h.redo(), "B");
    EXPECT_TRUE(h.record("to D", "D"));
    EXPECT_EQ(h.size(), 3u);
    EXPECT_EQ(h.redo(), nullptr) << "C was dropped by the new change";
    EXPECT_EQ(h.label(2), "to D");
    EXPECT_EQ(*h.jumpTo(0), "A");
    EXPECT_EQ(h.jumpTo(0), nullptr);
    EXPECT_EQ(h.jumpTo(7), nullptr);
}

TEST(CommandHistory, StepsWithOneMergeKeyAreOneUntilSealed) {
    CommandHistory h;
    h.reset("0");
    // Each record replaces the text of the step before it because the key is the same, so only "0"
    // and "30" remain.
    for (int i = 1; i <= 30; ++i) h.record("Move node2", std::to_string(i), "move:node2");
    EXPECT_EQ(h.size(), 2u) << "a drag of 30 frames is one step";
    EXPECT_EQ(h.current(), "30");
    h.record("Move node3", "31", "move:node3");
    EXPECT_EQ(h.size(), 3u) << "another key is another step";
    h.seal();
    h.record("Move node3", "32", "move:node3");
    EXPECT_EQ(h.size(), 4u) << "a new drag after the seal";
    EXPECT_EQ(*h.undo(), "31");
    EXPECT_EQ(*h.undo(), "30");
    EXPECT_EQ(*h.undo(), "0");
}

TEST(CommandHistory, TheCleanPointIsExact) {
    CommandHistory h;
    h.reset("A");
    EXPECT_TRUE(h.isClean());
    h.record("b", "B");
    EXPECT_FALSE(h.isClean());
    h.undo();
    EXPECT_TRUE(h.isClean()) << "undone back to the saved state";
    h.redo();
    h.markClean();
    // The first "k" starts a new step because B was just marked clean; the second merges into it.
    // That leaves A, B and C2.
    h.record("c", "C", "k");
    h.record("c", "C2", "k");
    EXPECT_EQ(h.size(), 3u) << "after a save, a change is a step of its own";
    h.undo();
    EXPECT_TRUE(h.isClean());
    h.undo();
    EXPECT_FALSE(h.isClean());
    // Recorded from A, which drops B, the saved state. Going back to A therefore cannot make the
    // history clean.
    h.record("d", "D");
    h.undo();
    EXPECT_FALSE(h.isClean()) << "the saved state was dropped with the undone steps";
}

TEST(CommandHistory, MemoryIsBoundedByStepsAndBytesAndTheCurrentStepStays) {
    CommandHistory h(CommandHistory::Limits{5, 1u << 20});
    h.reset("start");
    for (int i = 0; i < 20; ++i) h.record("step", "doc" + std::to_string(i));
    EXPECT_EQ(h.size(), 5u);
    EXPECT_EQ(h.current(), "doc19");
    EXPECT_FALSE(h.isClean()) << "the clean step went with the oldest";
    int undos = 0;
    while (h.undo()) ++undos;
    // The steps left are doc15 to doc19, so there are four moves back from the newest.
    EXPECT_EQ(undos, 4);
    EXPECT_EQ(h.current(), "doc15");

    CommandHistory bytes(CommandHistory::Limits{1000, 10000});
    bytes.reset(std::string(3000, 'a'));
    for (char c = 'b'; c < 'z'; ++c) bytes.record("big", std::string(3000, c));
    EXPECT_LE(bytes.bytes(), 10000u);
    // Three documents of 3000 bytes fit into 10000; a fourth would make 12000, so the oldest goes
    // each time.
    EXPECT_EQ(bytes.size(), 3u);
    // A single document larger than the budget is still kept: it is the scene as it stands.
    bytes.record("huge", std::string(50000, 'z'));
    EXPECT_EQ(bytes.size(), 1u);
    EXPECT_EQ(bytes.current().size(), 50000u);
}

}  // namespace
