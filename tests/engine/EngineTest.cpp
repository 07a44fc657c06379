// The object model: handles, destruction, hierarchy, lookup, messages and objects kept
// across scene loads.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/object.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "tests/engine/Probe.h"
#include "tests/harness/Harness.h"

namespace {

using enginetest::Hook;
using enginetest::Journal;
using enginetest::JournalOf;
using enginetest::Probe;

class ObjectModel : public ::testing::Test {
  protected:
    // The journal outlives a single test, so entries left by an earlier one would upset the exact
    // comparisons below.
    void SetUp() override { Journal().clear(); }

    // Made inside a construction scope, as a scene builder would, so the creation step
    // already carries the label.
    Probe* MakeProbe(const std::string& name, eng::Transform* parent = nullptr) {
        h.engine().BeginConstruction();
        eng::GameObject* go = eng::CreateGameObject(name, parent);
        auto* p = go->AddComponent<Probe>();
        p->label = name;
        // Under an inactive parent, closing the scope runs no creation step; that waits until the
        // object becomes active.
        h.engine().EndConstruction();
        return p;
    }

    // gtest builds a new fixture for each test, so every test starts with its own harness.
    harness::Harness h;
};

// Destruction has two stages: the object is marked at once, but handles keep reading it until the
// frame ends. The flags are recorded inside the frame because by the time Step returns there is
// nothing left to inspect.
TEST_F(ObjectModel, HandleReadsAsNoneOnceTheObjectIsGoneAtTheEndOfTheFrame) {
    Probe* victim = MakeProbe("victim");
    eng::Ref<eng::GameObject> object(&victim->gameObject());
    eng::Ref<Probe> behaviour(victim);

    // Destroyed by another behaviour in the middle of a frame: the object is still
    // readable for the rest of that frame, and marked.
    bool readableAfterDestroy = false;
    bool markedAfterDestroy = false;
    auto* killer = eng::CreateGameObject("killer")->AddComponent<Hook>();
    // The lower order puts this hook's frame step ahead of the victim's, so the victim is already
    // marked when its own turn comes.
    killer->order = -1;
    killer->onFrame = [&] {
        // In any later frame the handle reads as none, and the calls below would go through a null
        // pointer.
        if (!object) return;
        eng::Destroy(object.get());
        readableAfterDestroy = object != nullptr && behaviour != nullptr;
        markedAfterDestroy = object->destroyed();
    };

    h.Step();
    EXPECT_TRUE(readableAfterDestroy);
    EXPECT_TRUE(markedAfterDestroy);
    // The handle has to agree with itself in every form: compared with nullptr, tested as a bool,
    // and through get().
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(behaviour, nullptr);
    EXPECT_FALSE(object);
    EXPECT_EQ(object.get(), nullptr);
    EXPECT_EQ(eng::Find("victim"), nullptr);
    // It got its destruction step, and no per-frame step once destroyed.
    EXPECT_EQ(JournalOf("victim:"),
              (std::vector<std::string>{"victim:create", "victim:first", "victim:destroyed"}));
}

// A handle typed on the base Component works like one typed on the object, and it turns to none
// when the owning object goes, although the component was never destroyed by itself.
TEST_F(ObjectModel, HandlesToTheSameObjectCompareEqualAndAllTurnToNone) {
    Probe* p = MakeProbe("a");
    eng::Ref<eng::GameObject> one(&p->gameObject());
    eng::Ref<eng::GameObject> two(&p->gameObject());
    eng::Ref<eng::Component> asComponent(p);
    EXPECT_EQ(one, two);
    EXPECT_EQ(asComponent.get(), p);
    eng::Destroy(&p->gameObject());
    h.Step();
    EXPECT_EQ(one, nullptr);
    EXPECT_EQ(two, nullptr);
    EXPECT_EQ(asComponent, nullptr);
    EXPECT_EQ(one, two);  // both none
}

TEST_F(ObjectModel, DestroyWithDelayWaitsThatManySecondsOfGameTime) {
    Probe* p = MakeProbe("delayed");
    eng::Ref<eng::GameObject> ref(&p->gameObject());
    eng::Destroy(&p->gameObject(), 0.5f);
    // A pending delay does not mark the object, so it stays live and can still be found by name
    // while it waits.
    EXPECT_FALSE(p->gameObject().destroyed());

    // 29 frames are about 0.483 s, still short of the 0.5 s delay; the thirtieth frame reaches it.
    h.Step(29);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(eng::Find("delayed"), ref.get());
    h.Step();  // game time reaches 0.5
    EXPECT_EQ(ref, nullptr);
}

// The delay is measured on the scaled clock. The 120 frames at scale zero add nothing to it, and
// then 15 frames at full scale make exactly 0.25 s.
TEST_F(ObjectModel, DelayedDestroyWaitsWhileTheTimeScaleIsZero) {
    Probe* p = MakeProbe("paused");
    eng::Ref<eng::GameObject> ref(&p->gameObject());
    eng::Destroy(&p->gameObject(), 0.25f);
    eng::Time::SetTimeScale(0);
    h.Step(120);
    EXPECT_NE(ref, nullptr);
    eng::Time::SetTimeScale(1);
    h.Step(15);
    EXPECT_EQ(ref, nullptr);
}

// Only the top object is passed to Destroy, yet each descendant must get its destruction step
// exactly once, while an unrelated root object stays.
TEST_F(ObjectModel, ChildrenAreDestroyedWithTheirParent) {
    Probe* parent = MakeProbe("parent");
    Probe* child = MakeProbe("child", &parent->transform());
    Probe* grandchild = MakeProbe("grandchild", &child->transform());
    Probe* other = MakeProbe("other");
    eng::Ref<eng::GameObject> c(&child->gameObject()), g(&grandchild->gameObject());
    eng::Ref<eng::GameObject> o(&other->gameObject());
    // The list holds direct children only, so the grandchild does not count here.
    ASSERT_EQ(parent->transform().children().size(), 1u);
    EXPECT_EQ(&grandchild->transform().parent()->gameObject(), &child->gameObject());

    eng::Destroy(&parent->gameObject());
    h.Step();
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(g, nullptr);
    EXPECT_NE(o, nullptr);
    EXPECT_EQ(JournalOf("grandchild:destroyed").size(), 1u);
    // This count relies on JournalOf matching from the start of an entry; otherwise
    // "grandchild:destroyed" would match as well and give 2.
    EXPECT_EQ(JournalOf("child:destroyed").size(), 1u);
}

// The parent must drop the child from its list as well, or walking the hierarchy would reach an
// object that is gone.
TEST_F(ObjectModel, DestroyingAChildLeavesTheParentWithoutIt) {
    Probe* parent = MakeProbe("parent");
    Probe* child = MakeProbe("child", &parent->transform());
    eng::Ref<eng::GameObject> p(&parent->gameObject());
    eng::Destroy(&child->gameObject());
    h.Step();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->transform().children().empty());
    EXPECT_EQ(p->transform().Find("child"), nullptr);
}

TEST_F(ObjectModel, DestroyingOneComponentKeepsTheObject) {
    Probe* p = MakeProbe("holder");
    auto* extra = p->gameObject().AddComponent<Hook>();
    eng::Ref<Probe> probe(p);
    eng::Ref<Hook> hook(extra);
    // Passing the component, not its object, removes just that component. From the next step on p
    // must not be used, which is why the checks go through the handles.
    eng::Destroy(p);
    h.Step();
    EXPECT_EQ(probe, nullptr);
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->gameObject().GetComponent<Probe>(), nullptr);
    EXPECT_EQ(JournalOf("holder:destroyed").size(), 1u);
}

// With two objects of one name, the one created first wins while it is active and not destroyed;
// otherwise the search moves on to the next.
TEST_F(ObjectModel, FindGivesTheFirstActiveLiveObjectOfThatName) {
    eng::GameObject* first = eng::CreateGameObject("twin");
    eng::GameObject* second = eng::CreateGameObject("twin");
    EXPECT_EQ(eng::Find("twin"), first);
    EXPECT_EQ(eng::Find("Twin"), nullptr);  // object names are exact
    EXPECT_EQ(eng::Find("nobody"), nullptr);

    first->SetActive(false);
    EXPECT_EQ(eng::Find("twin"), second);

    eng::GameObject* parent = eng::CreateGameObject("parent");
    eng::CreateGameObject("nested", &parent->transform());
    parent->SetActive(false);
    EXPECT_EQ(eng::Find("nested"), nullptr);  // inactive through its parent
    // Looking up a child through its parent's transform ignores the active state, unlike the
    // global Find.
    EXPECT_NE(parent->transform().Find("nested"), nullptr);

    // Made active again so that the check below tests destruction; left inactive, the first twin
    // would be skipped for that reason alone.
    first->SetActive(true);
    eng::Destroy(first);
    EXPECT_EQ(eng::Find("twin"), second);  // a destroyed object is not found even this frame
}

TEST_F(ObjectModel, SendMessageReachesTheObjectAndBroadcastItsChildrenToo) {
    Probe* root = MakeProbe("root");
    Probe* child = MakeProbe("child", &root->transform());
    Probe* grandchild = MakeProbe("grandchild", &child->transform());
    Probe* sleeping = MakeProbe("sleeping", &root->transform());
    // It is a child of the root, so being inactive is the only thing that keeps the broadcast from
    // it.
    sleeping->gameObject().SetActive(false);

    // The whole list is compared, so a message delivered twice would fail too. A message with a
    // value is recorded as name=value, and one without as the name alone.
    root->gameObject().SendMessage("Ping", 3);
    EXPECT_EQ(root->messages, (std::vector<std::string>{"Ping=3"}));
    EXPECT_TRUE(child->messages.empty());

    root->gameObject().BroadcastMessage("Wave", 5);
    EXPECT_EQ(root->messages.back(), "Wave=5");
    EXPECT_EQ(child->messages, (std::vector<std::string>{"Wave=5"}));
    EXPECT_EQ(grandchild->messages, (std::vector<std::string>{"Wave=5"}));
    EXPECT_TRUE(sleeping->messages.empty());  // inactive objects hear nothing

    // Every behaviour on the object hears it.
    auto* second = root->gameObject().AddComponent<Probe>();
    root->gameObject().SendMessage("Both");
    EXPECT_EQ(root->messages.back(), "Both");
    // This probe was added after the earlier messages, so it holds only the last one.
    EXPECT_EQ(second->messages, (std::vector<std::string>{"Both"}));
}

TEST_F(ObjectModel, ObjectsKeptAcrossLoadsSurviveWithTheirWholeTree) {
    eng::Scenes::Register("EngineKeepA", [] { eng::CreateGameObject("InA"); });
    eng::Scenes::Register("EngineKeepB", [] { eng::CreateGameObject("InB"); });
    h.StartScene("EngineKeepA");
    ASSERT_NE(eng::Find("InA"), nullptr);

    Probe* keeper = MakeProbe("keeper");
    Probe* child = MakeProbe("keptchild", &keeper->transform());
    eng::KeepAcrossLoads(&child->gameObject());  // keeps its root, so the whole tree
    eng::Ref<eng::GameObject> k(&keeper->gameObject()), c(&child->gameObject());
    // Taken before the load, because a lookup by name afterwards could not tell the old object
    // from a new one with the same name.
    eng::Ref<eng::GameObject> inA(eng::Find("InA"));

    eng::Scenes::Load("EngineKeepB");
    h.Step();
    EXPECT_EQ(inA, nullptr);
    EXPECT_NE(k, nullptr);
    EXPECT_NE(c, nullptr);
    EXPECT_NE(eng::Find("InB"), nullptr);
    EXPECT_EQ(eng::Scenes::activeName(), "EngineKeepB");
    // A live handle alone would not reveal a destruction step wrongly run on a kept object; the
    // journal does.
    EXPECT_TRUE(JournalOf("keeper:destroyed").empty());

    // And again: kept means kept for good.
    eng::Scenes::Load("EngineKeepA");
    h.Step();
    // KeepAcrossLoads was called only once, before the first load, and it still holds for the
    // second. InB was never kept, so it goes with its scene.
    EXPECT_NE(k, nullptr);
    EXPECT_EQ(eng::Find("InB"), nullptr);
}

TEST_F(ObjectModel, TheFrameThatBuiltTheSceneShowingIsKnown) {
    eng::Scenes::Register("EngineBuiltA", [] { eng::CreateGameObject("InA"); });
    eng::Scenes::Register("EngineBuiltB", [] { eng::CreateGameObject("InB"); });
    h.StartScene("EngineBuiltA");
    EXPECT_EQ(h.engine().sceneBuiltFrame(), -1) << "the first scene is built before any frame";

    // A load asked for goes ahead one frame later and builds at the end of that frame.
    eng::Scenes::LoadAsync("EngineBuiltB");
    h.Step();
    EXPECT_EQ(h.engine().sceneBuiltFrame(), -1);
    h.Step();
    EXPECT_NE(eng::Find("InB"), nullptr);
    EXPECT_EQ(h.engine().sceneBuiltFrame(), h.engine().frameCount());
    const std::int64_t built = h.engine().frameCount();
    h.Step(3);
    EXPECT_EQ(h.engine().sceneBuiltFrame(), built);

    eng::Scenes::Load("EngineBuiltA");
    h.Step();
    EXPECT_EQ(h.engine().sceneBuiltFrame(), h.engine().frameCount());
}

// Activating the parent is enough to wake the child. The creation step runs inside SetActive
// itself, before another frame is stepped, while the first step and the first frame step both come
// in the next Step. The frame spent inactive is not counted, so frames is 1 and not 2.
TEST_F(ObjectModel, ObjectMadeInactiveGetsItsCreationStepWhenActivated) {
    eng::GameObject* parent = eng::CreateGameObject("parent");
    parent->SetActive(false);
    Probe* p = MakeProbe("late", &parent->transform());
    h.Step();
    EXPECT_TRUE(JournalOf("late:").empty());
    parent->SetActive(true);
    EXPECT_EQ(JournalOf("late:"), (std::vector<std::string>{"late:create"}));
    h.Step();
    EXPECT_EQ(p->frames, 1);
    EXPECT_EQ(JournalOf("late:first").size(), 1u);
}

}  // namespace
