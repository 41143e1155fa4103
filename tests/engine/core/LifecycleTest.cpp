/*
 * Checks when component hooks fire and what becomes of objects as they are created, switched off,
 * reparented, destroyed or carried across a scene load. Recorder writes its hook calls to the
 * shared list events, and tests compare that list with an exact sequence, so a missing, extra or
 * misplaced call fails. The fixture gives a test its own world and an empty list. Hooks run either
 * inside a call such as addComponent or during w.step(), and tests clear events between phases to
 * keep the two apart.
 */
#include <gtest/gtest.h>

#include "platform/World.h"
#include "tests/support/TestWorld.h"

using namespace kb;

namespace {
// Global to the program, so entries would leak from one test into the next if SetUp did not empty
// it.
std::vector<std::string> events;

class Recorder : public Component {
public:
    // On an active object onCreated and onEnabled run inside addComponent, before the caller can
    // rename the recorder, so those two entries still carry "r".
    std::string label = "r";
    void onCreated() override { events.push_back(label + ":created"); }
    void onEnabled() override { events.push_back(label + ":enabled"); }
    void onFirstFrame() override { events.push_back(label + ":first"); }
    void onFrame() override { events.push_back(label + ":frame"); }
    void onDisabled() override { events.push_back(label + ":disabled"); }
    void onDestroyed() override { events.push_back(label + ":destroyed"); }
    // Lets scene text set the label. The value is in place before onCreated, which is why the
    // scene replacement test can expect "new:created".
    static void describe(TypeBuilder<Recorder>& t) { t.field("label", &Recorder::label); }
};

// Writes nothing to events; it only gives component searches something to find.
class Plain : public Component {};

void registerLifecycleTypes(TypeRegistry& r) {
    r.add<Recorder>("Recorder");
    r.add<Plain>("Plain");
}
KB_REGISTER_TYPES(registerLifecycleTypes)
}  // namespace

class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override { events.clear(); }
    test::TestWorld w;
};

TEST_F(Lifecycle, HooksRunInFrameOrder) {
    GameObject& g = w->createObject("g");
    g.addComponent<Recorder>();
    EXPECT_EQ(events, (std::vector<std::string>{"r:created", "r:enabled"}));
    w.step(2);
    // Two steps give two frame entries but a single first entry, which comes ahead of the first
    // onFrame.
    EXPECT_EQ(events, (std::vector<std::string>{"r:created", "r:enabled", "r:first", "r:frame", "r:frame"}));
    events.clear();
    g.setActive(false);
    w.step();
    g.setActive(true);
    w.step();
    // The step taken while inactive adds nothing, and switching back on repeats onEnabled but
    // neither onCreated nor onFirstFrame.
    EXPECT_EQ(events, (std::vector<std::string>{"r:disabled", "r:enabled", "r:frame"}));
}

TEST_F(Lifecycle, InactiveObjectDefersCreationUntilActivated) {
    GameObject& parent = w->createObject("p");
    parent.setActive(false);
    GameObject& child = w->createObject("c", &parent.transform());
    // The child's own flag stays on; the inactive parent alone holds back even onCreated.
    child.addComponent<Recorder>();
    w.step();
    EXPECT_TRUE(events.empty());
    parent.setActive(true);
    w.step();
    EXPECT_EQ(events, (std::vector<std::string>{"r:created", "r:enabled", "r:first", "r:frame"}));
}

TEST_F(Lifecycle, DestroyNowVersusEndOfFrame) {
    GameObject& a = w->createObject("a");
    Recorder& ra = a.addComponent<Recorder>();
    ra.label = "a";
    GameObject& b = w->createObject("b");
    b.addComponent<Recorder>().label = "b";
    Handle<GameObject> ha(a), hb(b);
    Handle<Recorder> hra(ra);
    w.step();
    // Drops the creation entries, which were written as "r" before the labels were set.
    events.clear();

    w->destroy(a);  // end of frame: still there now
    EXPECT_TRUE(ha);
    w.step();
    EXPECT_FALSE(ha);
    EXPECT_FALSE(hra);
    // The doomed object still gets its onFrame in this step; its teardown follows after b's frame.
    EXPECT_EQ(events, (std::vector<std::string>{"a:frame", "b:frame", "a:disabled", "a:destroyed"}));

    events.clear();
    w->destroyImmediate(b);
    EXPECT_FALSE(hb);
    EXPECT_EQ(events, (std::vector<std::string>{"b:disabled", "b:destroyed"}));
    // Reading through a handle whose target is gone throws instead of touching freed memory.
    EXPECT_THROW(hra->label, std::logic_error);
    w.step();
    // Still the two entries from the teardown, so b gets no further frame and no second
    // onDestroyed.
    EXPECT_TRUE(events.size() == 2);
}

TEST_F(Lifecycle, DestroyingAParentTakesItsChildren) {
    GameObject& p = w->createObject("p");
    GameObject& c = w->createObject("c", &p.transform());
    c.addComponent<Recorder>().label = "child";
    Handle<GameObject> hc(c);
    w->destroyImmediate(p);
    EXPECT_FALSE(hc);
    EXPECT_EQ(w->objectCount(), 0u);
    EXPECT_TRUE(w->roots().empty());
}

TEST_F(Lifecycle, FindsComponentsAndObjects) {
    GameObject& root = w->createObject("root");
    root.addComponent<Plain>();
    GameObject& mid = w->createObject("mid", &root.transform());
    GameObject& leaf = w->createObject("leaf", &mid.transform());
    leaf.addComponent<Recorder>();
    // The search has to climb past mid, which has no Plain, to reach root.
    EXPECT_EQ(leaf.getComponentInParent<Plain>(), root.getComponent<Plain>());
    EXPECT_EQ(root.getComponentInChildren<Recorder>(), leaf.getComponent<Recorder>());
    EXPECT_EQ(w->findObject("leaf"), &leaf);
    EXPECT_EQ(w->findAll<Recorder>().size(), 1u);
    EXPECT_EQ(leaf.getComponent("Recorder"), leaf.getComponent<Recorder>());
    // leaf's own flag is untouched; an inactive ancestor is enough to hide it.
    mid.setActive(false);
    EXPECT_EQ(w->findObject("leaf"), nullptr);  // only active objects are found by name
}

TEST_F(Lifecycle, TransformsComposeAndKeepSiblingOrder) {
    GameObject& p = w->createObject("p");
    p.transform().setPosition({10, 0, 0});
    p.transform().setRotation(Quaternion::angleAxis(90, Vector3::up()));
    p.transform().setLocalScale({2, 2, 2});
    GameObject& c = w->createObject("c", &p.transform());
    c.transform().setLocalPosition({0, 0, 1});
    const Vector3 wp = c.transform().position();
    // The local point (0,0,1) is scaled to (0,0,2), turned 90 degrees about up to (2,0,0), then
    // moved by 10 to (12,0,0).
    EXPECT_NEAR(wp.x, 12, 1e-5);
    EXPECT_NEAR(wp.z, 0, 1e-5);
    const Vector3 back = c.transform().inverseTransformPoint(wp);
    EXPECT_NEAR(back.z, 0, 1e-5);
    c.transform().setPosition({0, 0, 0});
    EXPECT_NEAR(c.transform().localPosition().x, 0, 1e-5);
    // The world origin lies at (-10,0,0) from the parent; undoing the turn gives (0,0,-10), and
    // undoing the scale of 2 gives -5.
    EXPECT_NEAR(c.transform().localPosition().z, -5, 1e-5);

    GameObject& d = w->createObject("d", &p.transform());
    GameObject& e = w->createObject("e", &p.transform());
    e.transform().setSiblingIndex(0);
    EXPECT_EQ(p.transform().child(0), &e.transform());
    // The order c, d, e becomes e, c, d, so d ends at index 2.
    EXPECT_EQ(d.transform().siblingIndex(), 2);
    // Reparenting keeps the world pose.
    const Vector3 before = d.transform().position();
    d.transform().setParent(nullptr);
    EXPECT_NEAR(Vector3::distance(before, d.transform().position()), 0, 1e-5);
}

TEST_F(Lifecycle, KeptAliveObjectsSurviveSceneReplacement) {
    GameObject& keep = w->createObject("keep");
    keep.addComponent<Recorder>().label = "keep";
    w->keepAlive(keep);
    w->createObject("gone").addComponent<Recorder>().label = "gone";
    w.step();
    events.clear();
    w.load(R"({"objects": [{"id": "n", "name": "new", "components": [{"type": "Recorder", "label": "new"}]}]})");
    // The old scene is torn down before the hooks of the new one run, and the kept object appears
    // nowhere because the load does not touch it.
    EXPECT_EQ(events, (std::vector<std::string>{"gone:disabled", "gone:destroyed", "new:created", "new:enabled"}));
    EXPECT_NE(w->findObject("keep"), nullptr);
    EXPECT_EQ(w->findObject("gone"), nullptr);
}

TEST_F(Lifecycle, EditingRunsOnlyTypesThatRunWhileEditing) {
    w->setPlaying(false);
    w->createObject("g").addComponent<Recorder>();
    w.step();
    EXPECT_TRUE(events.empty());
    w->setPlaying(true);
    w.step();
    // The component existed all along while editing; its whole start sequence is made up in the
    // first step after play begins.
    EXPECT_EQ(events, (std::vector<std::string>{"r:created", "r:enabled", "r:first", "r:frame"}));
}
